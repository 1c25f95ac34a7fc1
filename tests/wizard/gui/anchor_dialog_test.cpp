// The reference-point dialog, opened by clicks on the camera calibration page: its magnified
// fragment and marker, the ground values it accepts and refuses, and the ways it ends.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QtTest/QTest>
#include <cstring>
#include <functional>

#include "gui_test_support.h"
#include "rendered_road.h"
#include "wizard/anchor_dialog.h"
#include "wizard/page1.h"
#include "wizard/wizard_run.h"
#include "wizard_pages.h"

// Compares only x and y, which is what lets EXPECT_EQ check stored image and earth points against
// brace-initialised expectations.
static bool operator==(const AffixmentPoint& a, const AffixmentPoint& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

// The dialog's controls are found by these numbers: Control turns each into its decimal string and
// looks for the child of that name.
constexpr int kOk = 1014;
constexpr int kCancel = 1015;
constexpr int kView = 1016;
constexpr int kGroundX = 1017;
constexpr int kGroundY = 1018;
constexpr int kReadout = 1022;

// The magnifier's size in pixels, and the picture pixel under one of its pixels.
constexpr int kViewWidth = 135;
constexpr int kViewHeight = 114;
// Scales the 40-pixel fragment over the view, rounds to nearest, then adds the fragment's origin.
// View (50, 60) with origin (180, 130) gives 50*40/135+0.5 = 15.3 and 60*40/114+0.5 = 21.6,
// truncated to (15, 21), so (195, 151). Nothing clamps the result, so the last column can name a
// pixel past the picture.
QPoint Under(QPoint view, QPoint origin) {
    return origin + QPoint(static_cast<int>(view.x() * 40.0 / kViewWidth + 0.5),
                           static_cast<int>(view.y() * 40.0 / kViewHeight + 0.5));
}

// Settling lets the dialog handle the move and update its readout before the caller reads it.
void MoveOver(QWidget& dialog, QPoint at) {
    QTest::mouseMove(Control(dialog, kView), at);
    Settle();
}

// Both edits are filled before OK, so the dialog judges the pair together; there is no settling
// here, so callers that check the outcome inside the dialog settle first.
void PressOk(QWidget& dialog, const char* x, const char* y) {
    TypeInto(Control(dialog, kGroundX), x);
    TypeInto(Control(dialog, kGroundY), y);
    QTest::mouseClick(Control(dialog, kOk), Qt::LeftButton);
}

class AnchorDialogTest : public GuiTest {
protected:
    // Runs the wizard on the picture with the script on the camera page in reference mode.
    int Run(const QImage& picture, const std::function<void(QWidget& sheet)>& script) {
        // The script runs once the sheet is the active modal window; the sheet is cancelled
        // afterwards so that ShowWizard returns, and every test expects 0 from it. Scene and
        // camera start zeroed.
        WhenModalShown([&script](QWidget& sheet) {
            UseReferencePoints(sheet);
            script(sheet);
            PressSheetButton(sheet, "cancel");
        });
        AffixmentScene scene{};
        AffixmentCamera camera{};
        return ShowWizard(EncodePicture(picture, "png"), scene, camera);
    }
};

// For each refused pair focus is first parked on Cancel, so the focus check proves the dialog
// itself moved it to the edit whose text it refused; when both are bad, X takes it.
TEST_F(AnchorDialogTest, RefusedEntriesKeepItOpenWithTheFocusOnTheEditToCorrect) {
    ASSERT_EQ(Run(RenderRoad().picture,
                  [](QWidget& sheet) {
                      // A copy of the whole scene, compared byte for byte after the cancel to
                      // prove no refused attempt wrote anything.
                      const AffixmentScene before = g_scene;
                      ClickCameraView(sheet, QPoint(200, 150), [](QWidget& dialog) {
                          QWidget* x = Control(dialog, kGroundX);
                          QWidget* y = Control(dialog, kGroundY);
                          // Given before the dialog showed, and kept.
                          EXPECT_EQ(dialog.focusWidget(), x);
                          // Refused: empty or blank text, a comma as decimal point, a trailing
                          // space, letters, inf, overflow, nan, and values whose centimetres fall
                          // outside -32768..32767, such as 400, 327.68 and -327.69; onX names the
                          // edit that must take focus.
                          const struct {
                              const char* x;
                              const char* y;
                              bool onX;
                          } refused[] = {
                              {"", "1", true},       {"1", "", false},    {"", "", true},
                              {"1,5", "1", true},    {"1.5 ", "1", true}, {"abc", "1", true},
                              {"400", "1", true},    {"inf", "1", true},  {"1e999", "1", true},
                              {"327.68", "1", true}, {"1", "1,5", false}, {"1", "-327.69", false},
                              {"1", "nan", false},   {" ", "1", true},
                          };
                          for (const auto& entry : refused) {
                              SCOPED_TRACE(testing::Message()
                                           << "'" << entry.x << "', '" << entry.y << "'");
                              Control(dialog, kCancel)->setFocus();
                              PressOk(dialog, entry.x, entry.y);
                              Settle();
                              EXPECT_TRUE(dialog.isVisible());
                              EXPECT_EQ(dialog.focusWidget(), entry.onX ? x : y);
                          }
                          // Cancel is the way out here, so the scene must be unchanged afterwards.
                          QTest::mouseClick(Control(dialog, kCancel), Qt::LeftButton);
                      });
                      EXPECT_EQ(g_page1.pointCount, 0);
                      EXPECT_EQ(std::memcmp(&g_scene, &before, sizeof before), 0);
                  }),
              0);
}

TEST_F(AnchorDialogTest, AcceptedGroundValuesAreTruncatedToCentimetresAsTyped) {
    ASSERT_EQ(Run(RenderRoad().picture,
                  [](QWidget& sheet) {
                      const char* typed[][2] = {
                          {" 1.5", "12.345"}, {"-0.019", "0.29"}, {"327.679", "-327.689"}};
                      const AffixmentPoint stored[] = {{150, 1234}, {-1, 29}, {32767, -32768}};
                      for (int i = 0; i < 3; ++i) {
                          // The three clicks are at (100, 200), (150, 150) and (200, 100); each OK
                          // must add one point and store its ground values at the same index of
                          // earth.
                          ClickCameraView(
                              sheet, QPoint(100 + 50 * i, 200 - 50 * i),
                              [&](QWidget& dialog) { PressOk(dialog, typed[i][0], typed[i][1]); });
                          EXPECT_EQ(g_page1.pointCount, i + 1);
                          EXPECT_EQ(g_scene.earth[i], stored[i]) << i;
                      }
                  }),
              0);
}

TEST_F(AnchorDialogTest, TheMarkerStartsOnTheClickAndMovesToTheMagnifiedPixelClicked) {
    const QImage picture = RenderRoad().picture;
    ASSERT_EQ(Run(picture,
                  [&](QWidget& sheet) {
                      // Centred on (5, 5), the fragment would start at (-15, -15), so its origin
                      // is clamped to (0, 0) and the marker sits where the click falls in the
                      // view: 5*135/40 = 16.9 and 5*114/40 = 14.25, rounded to (17, 14).
                      ClickCameraView(sheet, QPoint(5, 5), [&](QWidget& dialog) {
                          EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Опорная точка"));
                          EXPECT_EQ(g_anchorDlg.originX, 0);
                          EXPECT_EQ(g_anchorDlg.originY, 0);
                          EXPECT_EQ(g_anchorDlg.markerX, 17);
                          EXPECT_EQ(g_anchorDlg.markerY, 14);
                          QWidget* view = Control(dialog, kView);
                          ASSERT_EQ(view->size(), QSize(kViewWidth, kViewHeight));
                          const QImage shown = view->grab().toImage();
                          // The marker's centre pixel is yellow, and the pixels three to its left
                          // and three above it are red.
                          EXPECT_EQ(shown.pixel(17, 14), qRgb(255, 255, 0));
                          EXPECT_EQ(shown.pixel(14, 14), qRgb(255, 0, 0));
                          EXPECT_EQ(shown.pixel(17, 11), qRgb(255, 0, 0));
                          // 40 x 40 picture pixels stretched over the view, whole pixels repeated.
                          EXPECT_EQ(shown.pixel(100, 80),
                                    picture.pixel(100 * 40 / kViewWidth, 80 * 40 / kViewHeight));
                          // The drawing picks its pixel by flooring, not by rounding as Under
                          // does: view (130, 110) gives 38.5 and 38.6, both floored to 38.
                          EXPECT_EQ(shown.pixel(130, 110), picture.pixel(38, 38));
                          PressOk(dialog, "1", "2");
                      });
                      // Without a click on the view, the stored image point is the click on the
                      // camera page itself.
                      EXPECT_EQ(g_scene.image[0], (AffixmentPoint{5, 5}));

                      // Away from the borders the fragment is centred on the click, its origin 20
                      // pixels up and to the left.
                      ClickCameraView(sheet, QPoint(200, 150), [](QWidget& dialog) {
                          EXPECT_EQ(g_anchorDlg.originX, 180);
                          EXPECT_EQ(g_anchorDlg.originY, 130);
                          MoveOver(dialog, QPoint(50, 60));
                          const QPoint under = Under(QPoint(50, 60), QPoint(180, 130));
                          // The readout shows the picture pixel under the mouse as "x, y", here
                          // (195, 151) by Under's rounding.
                          EXPECT_EQ(Control<QLabel>(dialog, kReadout)->text(),
                                    QString::asprintf("%d, %d", under.x(), under.y()));
                          // Focus is parked on Cancel so that the next check shows a click on the
                          // view hands focus to the X edit.
                          Control(dialog, kCancel)->setFocus();
                          ClickAt(Control(dialog, kView), QPoint(50, 60));
                          EXPECT_EQ(dialog.focusWidget(), Control(dialog, kGroundX));
                          const QImage shown = Control(dialog, kView)->grab().toImage();
                          EXPECT_EQ(shown.pixel(50, 60), qRgb(255, 255, 0));
                          SaveScreenshot(dialog, "anchor_dialog");
                          PressOk(dialog, "1", "2");
                      });
                      // The click on the view moved the stored point from the camera click (200,
                      // 150) to the magnified pixel (195, 151).
                      EXPECT_EQ(g_scene.image[1], (AffixmentPoint{195, 151}));
                  }),
              0);
}

TEST_F(AnchorDialogTest, TheFragmentAndTheStoredPixelStayInsideThePicture) {
    // At the right border the fragment is pushed inside, and the view's last column would name
    // the pixel after the picture.
    ASSERT_EQ(Run(TestPicture(352, 288),
                  [](QWidget& sheet) {
                      // Centred on x 342, the fragment would run from 322 to 362, past the 352
                      // columns, so it is pushed back to 352 - 40 = 312; y 150 gives 130 as usual.
                      ClickCameraView(sheet, QPoint(342, 150), [](QWidget& dialog) {
                          EXPECT_EQ(g_anchorDlg.originX, 312);
                          EXPECT_EQ(g_anchorDlg.originY, 130);
                          const QPoint corner(kViewWidth - 1, kViewHeight - 1);
                          // 134*40/135+0.5 = 40.2 and 113*40/114+0.5 = 40.1 both become 40, so x
                          // is 352, one past the last column; the readout and the stored pixel are
                          // clamped to 351.
                          EXPECT_EQ(Under(corner, QPoint(312, 130)), QPoint(352, 170));
                          MoveOver(dialog, corner);
                          EXPECT_EQ(Control<QLabel>(dialog, kReadout)->text(),
                                    QStringLiteral("351, 170"));
                          ClickAt(Control(dialog, kView), corner);
                          PressOk(dialog, "1", "2");
                      });
                      EXPECT_EQ(g_scene.image[0], (AffixmentPoint{351, 170}));
                  }),
              0);
    // A picture smaller than the fragment starts at its first pixel, with black beyond it.
    const QImage tiny = TestPicture(30, 20);
    ASSERT_EQ(Run(tiny,
                  [&](QWidget& sheet) {
                      // For a 30 x 20 picture, pushing the fragment inside would take its origin
                      // below zero, so it stays at (0, 0).
                      ClickCameraView(sheet, QPoint(29, 19), [&](QWidget& dialog) {
                          EXPECT_EQ(g_anchorDlg.originX, 0);
                          EXPECT_EQ(g_anchorDlg.originY, 0);
                          const QImage shown = Control(dialog, kView)->grab().toImage();
                          // View x 120 maps to picture column 120*40/135 = 35, past the 30
                          // columns, and is drawn black.
                          EXPECT_EQ(shown.pixel(120, 5), qRgb(0, 0, 0));
                          EXPECT_EQ(shown.pixel(10, 10),
                                    tiny.pixel(10 * 40 / kViewWidth, 10 * 40 / kViewHeight));
                          const QPoint corner(kViewWidth - 1, kViewHeight - 1);
                          MoveOver(dialog, corner);
                          // The corner maps to (40, 40) and is clamped to the last pixel, (29,
                          // 19).
                          EXPECT_EQ(Control<QLabel>(dialog, kReadout)->text(),
                                    QStringLiteral("29, 19"));
                          ClickAt(Control(dialog, kView), corner);
                          PressOk(dialog, "1", "2");
                      });
                      EXPECT_EQ(g_scene.image[0], (AffixmentPoint{29, 19}));
                  }),
              0);
}

TEST_F(AnchorDialogTest, EscapeKeepsItOpenAndCancelOrTheCloseBoxWriteNothing) {
    ASSERT_EQ(Run(RenderRoad().picture,
                  [](QWidget& sheet) {
                      const AffixmentScene before = g_scene;
                      bool openAfterEscape = false;
                      ClickCameraView(sheet, QPoint(200, 150), [&](QWidget& dialog) {
                          TypeInto(Control(dialog, kGroundX), "1");
                          TypeInto(Control(dialog, kGroundY), "2");
                          // Escape alone must not close the dialog; closing the window afterwards,
                          // as its close box does, ends it without writing, as Cancel does in the
                          // second round.
                          QTest::keyClick(&dialog, Qt::Key_Escape);
                          Settle();
                          openAfterEscape = dialog.isVisible();
                          dialog.close();
                      });
                      EXPECT_TRUE(openAfterEscape);
                      ClickCameraView(sheet, QPoint(200, 150), [](QWidget& dialog) {
                          TypeInto(Control(dialog, kGroundX), "1");
                          TypeInto(Control(dialog, kGroundY), "2");
                          QTest::mouseClick(Control(dialog, kCancel), Qt::LeftButton);
                      });
                      EXPECT_EQ(g_page1.pointCount, 0);
                      EXPECT_EQ(std::memcmp(&g_scene, &before, sizeof before), 0);

                      // Enter presses OK.
                      ClickCameraView(sheet, QPoint(200, 150), [](QWidget& dialog) {
                          TypeInto(Control(dialog, kGroundX), "1");
                          TypeInto(Control(dialog, kGroundY), "2");
                          // Return in the Y edit acts as OK: the point is counted, and "1" and "2"
                          // become 100 and 200 cm.
                          QTest::keyClick(Control(dialog, kGroundY), Qt::Key_Return);
                      });
                      EXPECT_EQ(g_page1.pointCount, 1);
                      EXPECT_EQ(g_scene.earth[0], (AffixmentPoint{100, 200}));
                  }),
              0);
}

}  // namespace
