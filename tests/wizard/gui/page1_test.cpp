// The camera calibration page: camera values typed and checked on Next, and reference points
// placed by clicks and the reference-point dialog on a rendered road.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <clocale>
#include <cmath>
#include <functional>

#include "gui_test_support.h"
#include "rendered_road.h"
#include "tests/support/decimal_comma_locale.h"
#include "wizard/help_tip.h"
#include "wizard/page1.h"
#include "wizard/resources.h"
#include "wizard/scenecal64.h"
#include "wizard/wizard_run.h"
#include "wizard_pages.h"

// Compares only x and y, which lets EXPECT_EQ check whole points; it is static, so it is visible
// in this file only.
static bool operator==(const AffixmentPoint& a, const AffixmentPoint& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

// Edit ids in the order used by the `good` and `shown` tables and by the refusal text
// LoadString(11 + index), so index 4 is edit 1125; 1124 is the camera-mode radio, not an edit.
constexpr int kCameraEdits[6] = {1120, 1121, 1122, 1123, 1125, 1126};
// Shown in reference mode while fewer than four points are placed, and hidden in camera mode and
// once four are placed.
constexpr int kPrompt = 1163;

// Ground X, ground Y, image X and image Y texts of reference point i.
QString PointText(QWidget& sheet, int point, int field) {
    // Four labels per point, numbered from 1006, so point 2's image Y is label 1006 + 8 + 3 =
    // 1017.
    return PageControl<QLabel>(sheet, 1006 + 4 * point + field)->text();
}

bool NextEnabled(QWidget& sheet) {
    // Settles first so any pending update of the button's state is applied before it is read.
    Settle();
    return Control<QPushButton>(sheet, "next")->isEnabled();
}

QString Metres(int centimetres) {
    // Scene ground values are hundredths of a metre, so 1234 gives "12.34" and -50 gives "-0.50".
    return QString::asprintf("%.2f", centimetres / 100.0);
}

// SetUp renders a road picture, and each test starts from that road's camera unless it sets its
// own.
class Page1Test : public AnsweredGuiTest {
protected:
    void SetUp() override {
        AnsweredGuiTest::SetUp();
        road = RenderRoad();
        camera = road.camera;
    }

    // Runs the wizard on the rendered road with the script on the sheet; answers SCN_Show.
    int Run(const std::function<void(QWidget& sheet)>& script, QWidget* owner = nullptr) {
        WhenModalShown([&script](QWidget& sheet) { script(sheet); });
        // The picture goes to SCN_Show as PNG bytes with their count, and the scene and camera by
        // pointer.
        const QByteArray png = EncodePicture(road.picture, "png");
        return SCN_Show(owner, png.constData(), static_cast<uint32_t>(png.size()), &scene, &camera);
    }
    RenderedRoad road;
    AffixmentScene scene{};
    AffixmentCamera camera{};
};

TEST_F(Page1Test, CameraValuesShowWithFiveDigitsAndTheSheetIsCentredOnTheScreen) {
    // Picks values whose texts show the format: 8 becomes "8.", 123456 becomes "1.2346e+05" with
    // five significant digits, and 0.05 becomes "5.e-02".
    camera = {752, 582, 123456, 0.05, 8, 6.5};
    QWidget owner;
    // The owner is a small window at the screen's corner, so a sheet centred on its owner would
    // fail the check below.
    owner.setGeometry(0, 0, 50, 50);
    owner.show();
    ASSERT_EQ(Run(
                  [&](QWidget& sheet) {
                      EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Калибровка камеры"));
                      const QRect screen = sheet.screen()->geometry();
                      const QRect frame = sheet.frameGeometry();
                      // The expected corner is half of what is left on each side, using integer
                      // division.
                      EXPECT_EQ(frame.topLeft(), QPoint((screen.width() - frame.width()) / 2,
                                                        (screen.height() - frame.height()) / 2));
                      const char* shown[6] = {"6.5", "8.", "752", "582", "1.2346e+05", "5.e-02"};
                      for (int i = 0; i < 6; ++i) {
                          EXPECT_EQ(PageControl<QLineEdit>(sheet, kCameraEdits[i])->text(),
                                    QString::fromUtf8(shown[i]));
                      }
                      // Camera mode is on: its radio is checked, and the first point label and the
                      // prompt are hidden.
                      EXPECT_TRUE(PageControl<QRadioButton>(sheet, 1124)->isChecked());
                      EXPECT_FALSE(PageControl(sheet, 1006)->isVisible());
                      EXPECT_FALSE(PageControl(sheet, kPrompt)->isVisible());
                      EXPECT_TRUE(NextEnabled(sheet));
                      // The view shows the picture 1:1; a click in camera mode places nothing.
                      QWidget* view = PageControl(sheet, 1024);
                      // A 400 x 300 view whose centre pixel equals the picture's own centre pixel
                      // means the picture is not scaled.
                      EXPECT_EQ(view->size(), QSize(400, 300));
                      EXPECT_EQ(view->grab().toImage().pixel(200, 150),
                                road.picture.pixel(200, 150));
                      ClickAt(view, QPoint(200, 150));
                      EXPECT_EQ(g_page1.pointCount, 0);
                      SaveScreenshot(sheet, "page1_camera_mode");

                      QCursor::setPos(300, 200);
                      PressSheetButton(sheet, "help");
                      ASSERT_NE(g_helpTip.tipWindow, nullptr);
                      // In camera mode the tip shows string 17 with CRLF turned into LF; after the
                      // switch to reference mode, the same button shows string 105.
                      EXPECT_EQ(g_helpTip.tipWindow->Text(), LoadString(17).replace("\r\n", "\n"));
                      // The tip is closed and events are settled before the mode changes, so the
                      // second press opens a new tip.
                      CloseHelpTip();
                      Settle();
                      UseReferencePoints(sheet);
                      PressSheetButton(sheet, "help");
                      ASSERT_NE(g_helpTip.tipWindow, nullptr);
                      EXPECT_EQ(g_helpTip.tipWindow->Text(), LoadString(105).replace("\r\n", "\n"));
                      PressSheetButton(sheet, "cancel");
                  },
                  &owner),
              0);
}

TEST_F(Page1Test, NextTakesACameraValueOnlyAsAWholeNumberAndRefusesAnyOtherLikeZero) {
    const char* good[6] = {"7.5", "8", "752", "582", "6.5", "6.25"};
    // The four decimal values: their place among the six edits and what each reads into.
    const struct {
        int field;
        // Reads the global value that the edit's text is stored into.
        double (*stored)();
    } decimals[] = {
        {0, [] { return g_camera.cameraHeight; }},
        {1, [] { return g_camera.focus; }},
        {4, [] { return g_camera.cellWidth; }},
        {5, [] { return g_camera.cellHeight; }},
    };
    // Text that is not wholly a number is stored as 0 and refused like a typed 0; numbers that
    // mean nothing to the camera model are stored and refused as before.
    const struct {
        const char* text;
        bool accepted;
        double stored;
    } typed[] = {
        {"0", false, 0},
        {"8,5", false, 0},
        {"9,2 mm", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"inf", false, INFINITY},
        {"1e999", false, INFINITY},
        {"nan", false, NAN},
        {"8.5", true, 8.5},
        {" 8.5 ", true, 8.5},
        {"8.", true, 8},
        {".5", true, 0.5},
        {"-3", true, -3},
        {"1e1", true, 10},
        {"5.e-02", true, 0.05},
    };
    ASSERT_EQ(
        Run([&](QWidget& sheet) {
            // Types the text into one edit and good values into the others, then presses Next.
            const auto next = [&](int field, const char* text) {
                for (int i = 0; i < 6; ++i) {
                    TypeInto(PageControl(sheet, kCameraEdits[i]),
                             QString::fromUtf8(i == field ? text : good[i]));
                }
                // Moving the focus away first means a focused edit after a refusal can only have
                // been focused by the page.
                Control(sheet, "cancel")->setFocus();
                PressSheetButton(sheet, "next");
            };
            // A refusal keeps page 102 and adds exactly one message with no caption; for field 4
            // its text is string 15, and the focus is on edit 1125.
            const auto expectRefused = [&](int field, size_t before) {
                EXPECT_EQ(ActiveTemplate(sheet), 102);
                if (ActiveTemplate(sheet) != 102) {
                    // Without this, every later case would run on the wrong page.
                    PressSheetButton(sheet, "back");  // the next case starts on the page again
                    return;
                }
                ASSERT_EQ(Messages().size(), before + 1);
                EXPECT_EQ(Messages().back().caption, QString());
                EXPECT_EQ(Messages().back().text, LoadString(11 + field));
                EXPECT_EQ(sheet.focusWidget(), PageControl(sheet, kCameraEdits[field]));
            };
            for (const auto& decimal : decimals) {
                for (const auto& entry : typed) {
                    SCOPED_TRACE(testing::Message()
                                 << kCameraEdits[decimal.field] << " '" << entry.text << "'");
                    const size_t before = Messages().size();
                    next(decimal.field, entry.text);
                    // The NaN-aware match lets the "nan" case expect a stored NaN.
                    EXPECT_THAT(decimal.stored(), testing::NanSensitiveDoubleEq(entry.stored));
                    if (entry.accepted) {
                        // An accepted value raises no message, and Next reaches page 103; pressing
                        // Back prepares the next case.
                        EXPECT_EQ(Messages().size(), before);
                        EXPECT_EQ(ActiveTemplate(sheet), 103);
                        PressSheetButton(sheet, "back");
                    } else {
                        expectRefused(decimal.field, before);
                    }
                }
            }
            // The two whole-number edits, 1122 and 1123, are checked only with empty text and "0",
            // which are refused with strings 13 and 14.
            for (const int field : {2, 3}) {  // digits only
                for (const char* text : {"", "0"}) {
                    SCOPED_TRACE(testing::Message() << kCameraEdits[field] << " '" << text << "'");
                    const size_t before = Messages().size();
                    next(field, text);
                    expectRefused(field, before);
                }
            }

            // All six are stored before the first refused one in the edits' order is named; a
            // negative value is no reason to refuse.
            TypeInto(PageControl(sheet, 1120), "-3");
            TypeInto(PageControl(sheet, 1121), "9,2 mm");
            TypeInto(PageControl(sheet, 1123), "582");
            TypeInto(PageControl(sheet, 1126), "0");
            const size_t before = Messages().size();
            PressSheetButton(sheet, "next");
            expectRefused(1, before);
            EXPECT_EQ(g_camera.cameraHeight, -3);
            EXPECT_EQ(g_camera.focus, 0);
            EXPECT_EQ(g_camera.cellWidth, 6.5);
            EXPECT_EQ(g_camera.cellHeight, 0);
            PressSheetButton(sheet, "cancel");
        }),
        0);
}

TEST_F(Page1Test, FourClickedPointsAreDrawnListedAndRemovedWithShift) {
    // The rendered road's own points and ground values, which form a valid plane.
    const AffixmentScene truth = road.scene;
    QPoint at[4];
    for (int i = 0; i < 4; ++i) {
        at[i] = QPoint(truth.image[i].x, truth.image[i].y);
    }
    ASSERT_EQ(Run([&](QWidget& sheet) {
                  UseReferencePoints(sheet);
                  EXPECT_EQ(g_calibrationMode, 1);
                  EXPECT_FALSE(NextEnabled(sheet));
                  EXPECT_TRUE(PageControl(sheet, kPrompt)->isVisible());
                  EXPECT_FALSE(PageControl(sheet, 1120)->isVisible());
                  for (int i = 0; i < 4; ++i) {
                      AddReferencePoint(sheet, at[i], Metres(truth.earth[i].x),
                                        Metres(truth.earth[i].y));
                      EXPECT_EQ(g_page1.pointCount, i + 1);
                      // Next is enabled only when the fourth point is placed.
                      EXPECT_EQ(NextEnabled(sheet), i == 3);
                  }
                  // No message, because the rendered points have a plane transform, unlike the
                  // collinear case below.
                  EXPECT_TRUE(Messages().empty());
                  EXPECT_FALSE(PageControl(sheet, kPrompt)->isVisible());
                  for (int i = 0; i < 4; ++i) {
                      EXPECT_EQ(g_scene.image[i], truth.image[i]) << i;
                      EXPECT_EQ(g_scene.earth[i], truth.earth[i]) << i;
                      EXPECT_EQ(PointText(sheet, i, 0), Metres(truth.earth[i].x));
                      EXPECT_EQ(PointText(sheet, i, 1), Metres(truth.earth[i].y));
                      EXPECT_EQ(PointText(sheet, i, 2), QString::number(at[i].x()));
                      EXPECT_EQ(PointText(sheet, i, 3), QString::number(at[i].y()));
                  }
                  // Yellow markers ringed red.
                  const QImage view = PageControl(sheet, 1024)->grab().toImage();
                  for (const QPoint p : at) {
                      // A marker is yellow at its centre and red three pixels to each side.
                      EXPECT_EQ(view.pixel(p), qRgb(255, 255, 0));
                      EXPECT_EQ(view.pixel(p.x() - 3, p.y()), qRgb(255, 0, 0));
                      EXPECT_EQ(view.pixel(p.x() + 3, p.y()), qRgb(255, 0, 0));
                  }
                  SaveScreenshot(sheet, "page1_reference_points");

                  QWidget* viewControl = PageControl(sheet, 1024);
                  // SHIFT-clicks 4 pixels right of point 1 or 4 pixels above it miss, while 3
                  // pixels off on both axes hits and removes it.
                  ClickAt(viewControl, at[1] + QPoint(4, 0), true);
                  ClickAt(viewControl, at[1] + QPoint(0, -4), true);
                  EXPECT_EQ(g_page1.pointCount, 4);
                  ClickAt(viewControl, at[1] + QPoint(3, -3), true);
                  EXPECT_EQ(g_page1.pointCount, 3);
                  // The later points move down one slot: slot 1 now holds the old point 2, and
                  // slot 2 holds the old point 3.
                  EXPECT_EQ(g_scene.image[1], truth.image[2]);
                  EXPECT_EQ(g_scene.earth[1], truth.earth[2]);
                  EXPECT_EQ(g_scene.image[2], truth.image[3]);
                  EXPECT_EQ(g_scene.earth[2], truth.earth[3]);
                  EXPECT_EQ(PointText(sheet, 1, 2), QString::number(at[2].x()));
                  EXPECT_EQ(PointText(sheet, 3, 0), QString());
                  EXPECT_FALSE(NextEnabled(sheet));
                  EXPECT_TRUE(PageControl(sheet, kPrompt)->isVisible());
                  // The freed slot keeps its old point, but a SHIFT click there hits nothing.
                  ClickAt(viewControl, at[3], true);
                  EXPECT_EQ(g_page1.pointCount, 2);
                  ClickAt(viewControl, at[3], true);
                  EXPECT_EQ(g_page1.pointCount, 2);
                  PressSheetButton(sheet, "cancel");
              }),
              0);
}

TEST_F(Page1Test, FourPointsWithoutAPlaneTransformKeepNextDisabledUntilTheModeSwitches) {
    ASSERT_EQ(Run([&](QWidget& sheet) {
                  UseReferencePoints(sheet);
                  // Four picture points on one line.
                  const QPoint at[4] = {{50, 50}, {100, 100}, {150, 150}, {200, 200}};
                  const char* ground[4][2] = {{"0", "0"}, {"3", "0"}, {"0", "20"}, {"3", "20"}};
                  for (int i = 0; i < 4; ++i) {
                      AddReferencePoint(sheet, at[i], ground[i][0], ground[i][1]);
                  }
                  // The failure is reported once, with caption "ZONEMARK" and string 9; the fourth
                  // point is still kept and drawn.
                  ASSERT_EQ(Messages().size(), 1u);
                  EXPECT_EQ(Messages()[0].caption, QStringLiteral("ZONEMARK"));
                  EXPECT_EQ(Messages()[0].text, LoadString(9));
                  EXPECT_EQ(g_page1.pointCount, 4);
                  EXPECT_FALSE(NextEnabled(sheet));
                  EXPECT_EQ(PageControl(sheet, 1024)->grab().toImage().pixel(200, 200),
                            qRgb(255, 255, 0));

                  // Clicking the camera radio and coming back enables Next with no second message.
                  ClickAt(PageControl(sheet, 1124), QPoint(4, 6));
                  EXPECT_EQ(g_calibrationMode, 0);
                  UseReferencePoints(sheet);
                  EXPECT_TRUE(NextEnabled(sheet));
                  EXPECT_EQ(Messages().size(), 1u);
                  PressSheetButton(sheet, "cancel");
              }),
              0);
}

TEST_F(Page1Test, AMarkedSceneBringsItsPointsAndEveryRunStartsWithTheCamera) {
    // A stored scene fills all four slots even though the run opens in camera mode.
    scene = road.scene;
    scene.earth[0] = {1234, -50};
    scene.image[3] = {-5, 290};  // a file may hold a point off the picture
    ASSERT_EQ(Run([&](QWidget& sheet) {
                  EXPECT_EQ(g_calibrationMode, 0);
                  EXPECT_EQ(g_page1.pointCount, 4);
                  UseReferencePoints(sheet);
                  EXPECT_TRUE(NextEnabled(sheet));
                  EXPECT_FALSE(PageControl(sheet, kPrompt)->isVisible());
                  // Ground 1234 and -50 show as metres with two decimals, and the off-picture
                  // column -5 shows as is.
                  EXPECT_EQ(PointText(sheet, 0, 0), QStringLiteral("12.34"));
                  EXPECT_EQ(PointText(sheet, 0, 1), QStringLiteral("-0.50"));
                  EXPECT_EQ(PointText(sheet, 3, 2), QStringLiteral("-5"));
                  // Reference mode passes whatever the camera edits hold.
                  TypeInto(PageControl(sheet, 1120), "0");
                  PressSheetButton(sheet, "next");
                  EXPECT_EQ(ActiveTemplate(sheet), 103);
                  PressSheetButton(sheet, "back");
                  EXPECT_EQ(ActiveTemplate(sheet), 102);
                  // Back returns to the page still in reference mode, with its radio 1153 checked.
                  EXPECT_TRUE(PageControl<QRadioButton>(sheet, 1153)->isChecked());
                  EXPECT_TRUE(NextEnabled(sheet));
                  PressSheetButton(sheet, "cancel");
              }),
              0);
    // After the run the mode global keeps the last mode used, 1.
    EXPECT_EQ(g_calibrationMode, 1);
    EXPECT_TRUE(Messages().empty());

    ASSERT_EQ(Run([&](QWidget& sheet) {
                  // A second run opens in camera mode again, with the camera radio checked and its
                  // edits shown.
                  EXPECT_EQ(g_calibrationMode, 0);
                  EXPECT_TRUE(PageControl<QRadioButton>(sheet, 1124)->isChecked());
                  EXPECT_TRUE(PageControl(sheet, 1120)->isVisible());
                  PressSheetButton(sheet, "cancel");
              }),
              0);
}

TEST_F(Page1Test, AHostsDecimalCommaChangesNoNumberText) {
    // Switches the process to a locale whose decimal point is a comma, and skips the test if the
    // host has none.
    const DecimalCommaLocale locale;
    if (!locale.Active()) {
        GTEST_SKIP() << "no locale with a decimal comma available";
    }
    scene = road.scene;
    scene.earth[0] = {1234, -50};
    camera.cameraHeight = 6.5;
    ASSERT_EQ(Run([&](QWidget& sheet) {
                  // The camera height still shows with a point, not a comma.
                  EXPECT_EQ(PageControl<QLineEdit>(sheet, 1120)->text(), QStringLiteral("6.5"));
                  UseReferencePoints(sheet);
                  EXPECT_EQ(PointText(sheet, 0, 0), QStringLiteral("12.34"));
                  const QPoint last(scene.image[3].x, scene.image[3].y);
                  // A SHIFT-click removes the fourth point so it can be placed again through the
                  // dialog.
                  ClickAt(PageControl(sheet, 1024), last, true);
                  ASSERT_EQ(g_page1.pointCount, 3);
                  bool commaRefused = false;
                  ClickCameraView(sheet, last, [&](QWidget& dialog) {
                      QWidget* x = Control(dialog, 1017);
                      TypeInto(x, "1,5");
                      TypeInto(Control(dialog, 1018), "2");
                      QTest::mouseClick(Control(dialog, 1014), Qt::LeftButton);
                      // After the comma text, the dialog is still open with the focus on the X
                      // edit, which is taken as a refusal.
                      commaRefused = dialog.isVisible() && dialog.focusWidget() == x;
                      TypeInto(x, "1.5");
                      QTest::mouseClick(Control(dialog, 1014), Qt::LeftButton);
                  });
                  EXPECT_TRUE(commaRefused);
                  EXPECT_EQ(g_page1.pointCount, 4);
                  // "1.5" and "2" metres are stored as 150 and 200 hundredths.
                  EXPECT_EQ(g_scene.earth[3], (AffixmentPoint{150, 200}));
                  EXPECT_EQ(PointText(sheet, 3, 0), QStringLiteral("1.50"));
                  PressSheetButton(sheet, "cancel");
              }),
              0);
    // The comma locale is still in effect after the wizard closes.
    EXPECT_STREQ(localeconv()->decimal_point, ",");
}

}  // namespace
