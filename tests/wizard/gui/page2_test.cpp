// The work-zone marking page driven by mouse clicks on its view, its combo box and radios.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <QtTest/QTest>
#include <cstring>
#include <functional>

#include "gui_test_support.h"
#include "wizard/page2.h"
#include "wizard/platform/image_view.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"
#include "wizard_pages.h"

// Compare x and y only, so EXPECT_EQ can check edge and scene points.
static bool operator==(const EdgePoint& a, const EdgePoint& b) {
    return a.x == b.x && a.y == b.y;
}
static bool operator==(const AffixmentPoint& a, const AffixmentPoint& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

// Lane i has kAwayRadios[i] and kTowardsRadios[i]; a stored direction of 1 checks the towards
// radio and 0 the away radio.
constexpr int kAwayRadios[6] = {1013, 1020, 1021, 1022, 1023, 1024};
constexpr int kTowardsRadios[6] = {1025, 1026, 1027, 1028, 1029, 1030};

// The page as the operator sees it.
class Page {
public:
    // The view is control 1018, and every position below is relative to it.
    explicit Page(QWidget& sheet) : sheet_(sheet), view_(PageControl(sheet, 1018)) {}

    void Click(int x, int y, bool shift = false) {
        QTest::mouseClick(view_, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                          QPoint(x, y));
        Settle();
    }
    // Two quick presses through the window system, which makes the second a double click.
    void DoubleClick(int x, int y) {
        // The point is mapped from view to sheet coordinates because the clicks go to the sheet's
        // window.
        QTest::mouseDClick(sheet_.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           view_->mapTo(&sheet_, QPoint(x, y)));
        Settle();
    }
    void MoveTo(int x, int y) {
        QTest::mouseMove(view_, QPoint(x, y));
        Settle();
    }
    void SelectLanes(int lanes) {
        auto* combo = PageControl<QComboBox>(sheet_, 1012);
        // The index is the lane count minus one, so 3 lanes from index 0 takes two Down keys.
        while (combo->currentIndex() < lanes - 1) {
            QTest::keyClick(combo, Qt::Key_Down);
        }
        while (combo->currentIndex() > lanes - 1) {
            QTest::keyClick(combo, Qt::Key_Up);
        }
        Settle();
    }
    void ClickRadio(int id) {
        // (4, 6) is near the button's top-left, where the click lands on the button itself.
        QTest::mouseClick(PageControl(sheet_, id), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
        Settle();
    }
    bool Checked(int id) { return PageControl<QRadioButton>(sheet_, id)->isChecked(); }
    bool Enabled(int id) { return PageControl(sheet_, id)->isEnabled(); }
    QString Text(int id) { return PageControl<QLabel>(sheet_, id)->text(); }
    bool NextEnabled() {
        Settle();
        return Control<QPushButton>(sheet_, "next")->isEnabled();
    }
    void Press(const char* button) {
        Settle();
        QTest::mouseClick(Control<QPushButton>(sheet_, button), Qt::LeftButton);
    }
    QImage Grab() { return view_->grab().toImage(); }
    QWidget& Sheet() { return sheet_; }

private:
    QWidget& sheet_;
    QWidget* view_;
};

class Page2Test : public AnsweredGuiTest {
protected:
    // Runs the wizard on a 640 x 480 picture with the script on the page, reached with the
    // camera values of the record; answers SCN_Show.
    int Run(const std::function<void(Page&)>& script) {
        WhenModalShown([&script](QWidget& sheet) {
            PassCameraPage(sheet);
            Page page(sheet);
            script(page);
        });
        return ShowWizard(EncodePicture(TestPicture(), "png"), scene, camera);
    }

    AffixmentScene scene{};
    // None of the camera values is zero, since page one refuses a zero.
    AffixmentCamera camera{752, 582, 6.5, 6.25, 8.0, 7.5};
};

TEST_F(Page2Test, OrdersClickedEndsIntoLeftAndRightEdgesAndWritesThemOnNext) {
    bool nextAfterTwo = true;
    ASSERT_EQ(Run([&](Page& page) {
                  page.Click(300, 50);
                  page.Click(100, 250);
                  // Two clicks make one edge stored lower end first, and Next stays disabled with
                  // only two points.
                  EXPECT_EQ(g_page2.edgePoints[0], (EdgePoint{100, 250}));
                  EXPECT_EQ(g_page2.edgePoints[1], (EdgePoint{300, 50}));
                  nextAfterTwo = page.NextEnabled();
                  page.Click(350, 260);
                  page.Click(200, 40);
                  EXPECT_EQ(g_page2.pointCount, 4);
                  // After two more clicks, the lower ends (y 250, 260) and upper ends (y 50, 40)
                  // are each taken left to right: the left edge is 100,250 to 200,40 and the right
                  // edge is 350,260 to 300,50.
                  EXPECT_EQ(g_page2.edgePoints[1], (EdgePoint{200, 40}));
                  EXPECT_EQ(g_page2.edgePoints[2], (EdgePoint{350, 260}));
                  EXPECT_EQ(g_page2.edgePoints[3], (EdgePoint{300, 50}));
                  EXPECT_TRUE(page.NextEnabled());
                  // The prompt 1168 is hidden once four points are placed.
                  EXPECT_FALSE(PageControl(page.Sheet(), 1168)->isVisible());

                  page.SelectLanes(3);
                  // With 3 lanes only the first three lanes' radios are enabled.
                  EXPECT_TRUE(page.Enabled(kTowardsRadios[2]));
                  EXPECT_FALSE(page.Enabled(kTowardsRadios[3]));
                  page.ClickRadio(kTowardsRadios[1]);
                  page.ClickRadio(kTowardsRadios[2]);
                  page.ClickRadio(kAwayRadios[2]);  // the lane's other radio is released
                  EXPECT_FALSE(page.Checked(kTowardsRadios[2]));
                  EXPECT_TRUE(page.Checked(kAwayRadios[0]));  // other lanes stay as they were

                  // The drawn edges: orange lines between the ends, yellow markers ringed red.
                  const QImage view = page.Grab();
                  SaveScreenshot(page.Sheet(), "page2_marked");
                  EXPECT_EQ(view.size(), QSize(400, 300));
                  EXPECT_EQ(view.pixel(100, 250), qRgb(255, 255, 0));
                  // The ring is red at 3 pixels, and at 4 pixels the picture shows through.
                  EXPECT_EQ(view.pixel(97, 250), qRgb(255, 0, 0));
                  EXPECT_EQ(view.pixel(103, 250), qRgb(255, 0, 0));
                  EXPECT_EQ(view.pixel(104, 250), TestPicture().pixel(104, 250));
                  // (150, 145) is the midpoint of 100,250 to 200,40, and (325, 155) is the
                  // midpoint of 350,260 to 300,50.
                  EXPECT_EQ(view.pixel(150, 145), qRgb(255, 127, 0));  // left edge midway
                  EXPECT_EQ(view.pixel(325, 155), qRgb(255, 127, 0));  // right edge midway
                  page.Press("next");
                  FinishOnResultPage(page.Sheet());
              }),
              1);
    EXPECT_FALSE(nextAfterTwo);
    // The scene receives each edge lower end first, the lane count, and lane 1 towards.
    EXPECT_EQ(scene.leftRoadEdge[0], (AffixmentPoint{100, 250}));
    EXPECT_EQ(scene.leftRoadEdge[1], (AffixmentPoint{200, 40}));
    EXPECT_EQ(scene.rightRoadEdge[0], (AffixmentPoint{350, 260}));
    EXPECT_EQ(scene.rightRoadEdge[1], (AffixmentPoint{300, 50}));
    EXPECT_EQ(scene.lanes, 3u);
    const uint32_t directions[6] = {0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(scene.direction, directions, sizeof directions), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Page2Test, ShiftClickRemovesAWholeEdgeOnlyWhenNoEdgeIsHalfDrawn) {
    EXPECT_EQ(Run([&](Page& page) {
                  page.Click(100, 250);
                  // SHIFT is ignored while an edge is half drawn: with one or three points nothing
                  // is removed and nothing is added.
                  page.Click(200, 40, true);  // one point: SHIFT does nothing, nor adds
                  EXPECT_EQ(g_page2.pointCount, 1);
                  page.Click(150, 40);
                  page.Click(350, 260);
                  page.Click(353, 263, true);  // three points: nothing
                  EXPECT_EQ(g_page2.pointCount, 3);
                  page.Click(250, 40);
                  EXPECT_TRUE(page.NextEnabled());

                  page.Click(104, 250, true);  // 4 pixels off: no point is hit
                  EXPECT_EQ(g_page2.pointCount, 4);
                  // Being 3 pixels off on both axes hits the point at 150,40 and removes its whole
                  // edge; the right edge moves into slots 0 and 1.
                  page.Click(153, 37, true);  // 3 pixels off the left edge's upper end
                  EXPECT_EQ(g_page2.pointCount, 2);
                  EXPECT_EQ(g_page2.edgePoints[0], (EdgePoint{350, 260}));
                  EXPECT_EQ(g_page2.edgePoints[1], (EdgePoint{250, 40}));
                  EXPECT_FALSE(page.NextEnabled());
                  EXPECT_TRUE(PageControl(page.Sheet(), 1168)->isVisible());

                  page.Click(100, 250);
                  // The new edge takes slots 0 and 1, and the kept edge moves to slots 2 and 3.
                  page.Click(150, 40);  // the new edge lies left of the kept one
                  EXPECT_EQ(g_page2.edgePoints[0], (EdgePoint{100, 250}));
                  EXPECT_EQ(g_page2.edgePoints[2], (EdgePoint{350, 260}));
                  EXPECT_TRUE(page.NextEnabled());
                  page.Click(350, 260, true);  // removing the right edge keeps the left one
                  EXPECT_EQ(g_page2.pointCount, 2);
                  EXPECT_EQ(g_page2.edgePoints[0], (EdgePoint{100, 250}));
                  page.Press("cancel");
              }),
              0);
}

TEST_F(Page2Test, TheSecondPressOfADoubleClickMarksNothing) {
    EXPECT_EQ(Run([&](Page& page) {
                  // Each double click adds one point, so two double clicks and two clicks make
                  // four.
                  page.DoubleClick(100, 250);
                  EXPECT_EQ(g_page2.pointCount, 1);
                  page.Click(150, 40);
                  page.DoubleClick(350, 260);
                  page.Click(250, 40);
                  EXPECT_EQ(g_page2.pointCount, 4);
                  EXPECT_TRUE(page.NextEnabled());
                  page.Press("cancel");
              }),
              0);
    EXPECT_TRUE(Messages().empty());
}

// On a screen scaled by a fraction the view gets positions between its pixels: the pixel under
// the cursor is the one whose square holds the position.
TEST_F(Page2Test, APositionBetweenPixelsCountsAsThePixelUnderTheCursor) {
    EXPECT_EQ(Run([&](Page& page) {
                  QWidget* view = PageControl(page.Sheet(), 1018);
                  const QPointF at(100.7, 250.6);
                  // A move and then a press are sent directly with a fractional position, so no
                  // rounding by the test tools hides how the view maps it.
                  for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress}) {
                      const Qt::MouseButton button =
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
                      QMouseEvent event(type, at, view->mapToGlobal(at), button, button,
                                        Qt::NoModifier);
                      QApplication::sendEvent(view, &event);
                  }
                  Settle();
                  // Both the readout and the stored point give 100, 250, the pixel whose square
                  // holds 100.7, 250.6.
                  EXPECT_EQ(page.Text(1128), QStringLiteral("100, 250"));
                  EXPECT_EQ(g_page2.edgePoints[0], (EdgePoint{100, 250}));
                  page.Press("cancel");
              }),
              0);
}

TEST_F(Page2Test, RefusesAHorizontalEdgeWithItsMessage) {
    EXPECT_EQ(Run([&](Page& page) {
                  page.Click(100, 200);
                  // The edge 100,200 to 200,200 is flat, but no message comes until the fourth
                  // point is placed.
                  page.Click(200, 200);
                  page.Click(300, 250);
                  EXPECT_TRUE(Messages().empty());
                  page.Click(350, 50);
                  // The refusal uses caption "ZONEMARK" and string 10, keeps all four points and
                  // leaves Next disabled.
                  ASSERT_EQ(Messages().size(), 1u);
                  EXPECT_EQ(Messages()[0].caption, QStringLiteral("ZONEMARK"));
                  EXPECT_EQ(Messages()[0].text, LoadString(10));
                  EXPECT_EQ(g_page2.pointCount, 4);
                  EXPECT_FALSE(page.NextEnabled());
                  // SHIFT-clicking an end of the flat edge removes it, and a sloped replacement
                  // enables Next.
                  page.Click(100, 200, true);
                  EXPECT_EQ(g_page2.pointCount, 2);
                  page.Click(120, 260);
                  page.Click(220, 60);
                  EXPECT_TRUE(page.NextEnabled());
                  page.Press("cancel");
              }),
              0);
}

TEST_F(Page2Test, AScenesLaneCountAboveSixStartsUnmarked) {
    // Seven lanes is more than the six radio pairs, so even the stored edge point is dropped on
    // the page.
    scene.lanes = 7;
    scene.leftRoadEdge[0] = {100, 250};
    const AffixmentScene before = scene;
    EXPECT_EQ(Run([&](Page& page) {
                  EXPECT_EQ(g_scene.lanes, 0u);
                  EXPECT_EQ(g_page2.pointCount, 0);
                  EXPECT_EQ(PageControl<QComboBox>(page.Sheet(), 1012)->currentText(), "1");
                  EXPECT_FALSE(page.NextEnabled());
                  page.Press("cancel");
              }),
              0);
    // Cancel leaves the caller's scene byte-for-byte as it was.
    EXPECT_EQ(std::memcmp(&scene, &before, sizeof scene), 0);
}

TEST_F(Page2Test, AStoredSceneIsShownLowerEndsFirstWithItsDirections) {
    scene.lanes = 4;
    // The stored order is upper end first, and the page shows it lower end first.
    scene.leftRoadEdge[0] = {120, 40};  // upper end first
    scene.leftRoadEdge[1] = {100, 250};
    scene.rightRoadEdge[0] = {350, 260};
    scene.rightRoadEdge[1] = {250, 40};
    const uint32_t stored[6] = {1, 0, 1, 1, 1, 0};
    std::memcpy(scene.direction, stored, sizeof stored);
    EXPECT_EQ(Run([&](Page& page) {
                  EXPECT_EQ(g_scene.leftRoadEdge[0], (AffixmentPoint{100, 250}));
                  EXPECT_TRUE(page.NextEnabled());
                  EXPECT_EQ(PageControl<QComboBox>(page.Sheet(), 1012)->currentText(), "4");
                  for (int lane = 0; lane < 4; ++lane) {
                      EXPECT_EQ(page.Checked(kTowardsRadios[lane]), stored[lane] == 1);
                      EXPECT_EQ(page.Checked(kAwayRadios[lane]), stored[lane] == 0);
                  }
                  EXPECT_FALSE(page.Checked(kTowardsRadios[4]));
                  // Lane 5 is beyond the 4 stored lanes, so its radio is unchecked and disabled.
                  EXPECT_FALSE(page.Enabled(kTowardsRadios[4]));

                  // A lane count change refills the radios from the stored directions.
                  page.ClickRadio(kAwayRadios[2]);
                  page.SelectLanes(2);
                  EXPECT_FALSE(page.Checked(kTowardsRadios[2]));
                  EXPECT_FALSE(page.Checked(kAwayRadios[2]));
                  EXPECT_FALSE(page.Enabled(kAwayRadios[2]));
                  page.SelectLanes(4);
                  EXPECT_TRUE(page.Checked(kTowardsRadios[2]));
                  EXPECT_TRUE(page.Checked(kTowardsRadios[3]));
                  page.SelectLanes(2);
                  page.Press("next");
                  FinishOnResultPage(page.Sheet());
              }),
              1);
    EXPECT_EQ(scene.leftRoadEdge[0], (AffixmentPoint{100, 250}));
    EXPECT_EQ(scene.leftRoadEdge[1], (AffixmentPoint{120, 40}));
    EXPECT_EQ(scene.lanes, 2u);
    // Lanes past the count of 2 are written as 0.
    const uint32_t written[6] = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(scene.direction, written, sizeof written), 0);
}

TEST_F(Page2Test, RubberBandAndReadoutFollowTheCursor) {
    EXPECT_EQ(Run([&](Page& page) {
                  page.Click(100, 250);
                  page.MoveTo(300, 50);
                  EXPECT_EQ(page.Text(1128), QStringLiteral("300, 50"));
                  // After one point, moving to (300, 50) updates the readout and rubberX and draws
                  // an orange line from 100,250 whose midpoint is (200, 150).
                  EXPECT_EQ(g_page2.rubberX, 300);
                  const QImage view = page.Grab();
                  EXPECT_EQ(view.pixel(200, 150), qRgb(255, 127, 0));
                  SaveScreenshot(page.Sheet(), "page2_rubber_band");
                  // The readout clears once the cursor is over the combo box instead of the view.
                  QTest::mouseMove(PageControl(page.Sheet(), 1012));  // leave the view
                  Settle();
                  EXPECT_EQ(page.Text(1128), QString());
                  page.Press("cancel");
              }),
              0);
}

}  // namespace
