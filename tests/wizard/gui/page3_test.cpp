// The marking result page: lane widths from the stored shares and by dragging, the roll slider
// and its estimate, and what Finish writes or refuses.
#include <gtest/gtest.h>

#include <QSlider>
#include <QtTest/QTest>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/calibration/calibration_solver.h"
#include "gui_test_support.h"
#include "rendered_road.h"
#include "result_page_driver.h"
#include "wizard/camera_model.h"
#include "wizard/help_tip.h"
#include "wizard/page3.h"
#include "wizard/plane_geometry.h"
#include "wizard/platform/wizard_sheet.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"
#include "wizard_pages.h"

namespace {

// Rendered once, on the first call, and shared by every test that calls it. Tests copy
// `road.scene` or `road.camera` before changing either, so the shared road stays as rendered.
const RenderedRoad& ThreeLaneRoad() {
    static const RenderedRoad road = RenderRoad(400, 300, 3);
    return road;
}

// Reads the shares that Finish left in the global scene for the first `lanes` lanes. Slots beyond
// the lane count are left out here and are checked separately where it matters.
std::vector<uint32_t> Shares(int lanes) {
    return std::vector<uint32_t>(g_scene.laneWidth, g_scene.laneWidth + lanes);
}

// Copies the page's live lane widths, in projection-plane columns, for the first `lanes` lanes.
std::vector<double> Widths(int lanes) {
    return std::vector<double>(g_page3.laneWidths, g_page3.laneWidths + lanes);
}

// The edge ends that camera-parameter mode takes as its reference points.
void EdgeEnds(const AffixmentScene& scene, AffixmentPoint ends[4]) {
    // Left edge ends first, then right edge ends. Camera-mode Finish is expected to store its
    // picture points in this same order, `image[0..3]`.
    ends[0] = scene.leftRoadEdge[0];
    ends[1] = scene.leftRoadEdge[1];
    ends[2] = scene.rightRoadEdge[0];
    ends[3] = scene.rightRoadEdge[1];
}

// Ground centimetres that the camera model gives the picture point at the roll, converted as
// the page converts them.
AffixmentPoint ModelGround(const AffixmentScene& scene, const AffixmentCamera& camera,
                           const QImage& picture, AffixmentPoint at, double roll) {
    // Each row packs one edge as x0, y0, x1, y1, the layout that FindVanishingPoint takes.
    const int32_t edges[2][4] = {{scene.leftRoadEdge[0].x, scene.leftRoadEdge[0].y,
                                  scene.leftRoadEdge[1].x, scene.leftRoadEdge[1].y},
                                 {scene.rightRoadEdge[0].x, scene.rightRoadEdge[0].y,
                                  scene.rightRoadEdge[1].x, scene.rightRoadEdge[1].y}};
    double vx = 0, vy = 0, X = 0, Y = 0;
    // EXPECT rather than ASSERT: gtest's ASSERT macros only work in functions returning void. A
    // failure here is recorded, and the function goes on with zeros.
    EXPECT_TRUE(FindVanishingPoint(edges, picture.height(), &vx, &vy));
    // Projects at the given roll rather than at zero, so the result can be compared with what
    // Finish stores at a slider position other than the centre.
    EXPECT_TRUE(ProjectImagePointToGround(
        at.x, at.y, vx, vy, picture.width(), picture.height(), camera.cameraHeight, camera.focus,
        static_cast<int32_t>(camera.effectivePixelsWidth),
        static_cast<int32_t>(camera.effectivePixelsHeight), camera.cellWidth / 1000,
        camera.cellHeight / 1000, roll, &X, &Y));
    // X and Y come back in metres and are scaled to centimetres. Adding 0.5 and truncating rounds
    // half up for positive values: 2.345 m gives 234.5 + 0.5 = 235. Narrowing to int16_t caps the
    // range at 32767 cm, about 327 m, the bound that the refusal tests push the far ends past.
    return AffixmentPoint{static_cast<int16_t>(static_cast<int>(X * 100 + 0.5)),
                          static_cast<int16_t>(static_cast<int>(Y * 100 + 0.5))};
}

// Whether every pixel has the colour: an empty view shows its background alone.
bool AllOf(const QImage& image, QRgb colour) {
    // An empty image has no pixel to disagree, so it yields true.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

class Page3Test : public AnsweredGuiTest {};

// Each lane is 100 plane columns wide on average, so the widths total 100 × lanes. Each width is
// its share times the lane count: 30 and 70 with two lanes give 60 and 140. Shares that do not sum
// to 100 fall back to the defaults, such as all zeros or 40 + 40 + 30 = 110. For three lanes the
// defaults are 33, 33, 34, giving 99, 99, 102. The wrapped case sums to 100 only modulo 2^32, and
// it still falls back.
TEST_F(Page3Test, LaneWidthsComeFromUsableStoredSharesElseFromTheDefaults) {
    struct Case {
        uint32_t lanes;
        std::vector<uint32_t> stored;
        std::vector<double> widths;
        std::vector<uint32_t> finished;
    };
    const Case cases[] = {
        {3, {0, 0, 0}, {99, 99, 102}, {33, 33, 34}},
        {6, {0, 0, 0, 0, 0, 0}, {102, 96, 102, 96, 102, 102}, {17, 16, 17, 16, 17, 17}},
        {4, {25, 25, 25, 25}, {100, 100, 100, 100}, {25, 25, 25, 25}},
        {3, {40, 40, 30}, {99, 99, 102}, {33, 33, 34}},
        {3, {4294967295u, 101, 0}, {99, 99, 102}, {33, 33, 34}},  // sums to 100 in uint32
        {2, {30, 70}, {60, 140}, {30, 70}},
        {5, {0, 0, 0, 0, 0}, {100, 100, 100, 100, 100}, {20, 20, 20, 20, 20}},
    };
    const RenderedRoad& road = ThreeLaneRoad();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        AffixmentScene scene = road.scene;
        scene.lanes = c.lanes;
        // Six slots are written. Those past the lane count get 7, a marker that Finish must leave
        // unchanged, as checked below.
        for (int i = 0; i < 6; ++i) {
            scene.laneWidth[i] = i < static_cast<int>(c.lanes) ? c.stored[i] : 7;
        }
        std::vector<double> widths;
        EXPECT_EQ(RunResultPage(road.picture, scene, road.camera, kReferenceMode,
                                [&](ResultPage& page) {
                                    // Widths are taken while the page is showing, before Finish
                                    // writes the shares back.
                                    widths = Widths(static_cast<int>(c.lanes));
                                    page.PressButton("finish");
                                }),
                  WizardSheet::kFinished);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(Shares(static_cast<int>(c.lanes)), c.finished);
        for (int i = static_cast<int>(c.lanes); i < 6; ++i) {
            EXPECT_EQ(g_scene.laneWidth[i], 7u);  // beyond the lanes: kept
        }
        // Reference mode keeps the operator's pairs.
        EXPECT_EQ(std::memcmp(g_scene.image, scene.image, sizeof scene.image), 0);
        EXPECT_EQ(std::memcmp(g_scene.earth, scene.earth, sizeof scene.earth), 0);
    }
    // No case, neither valid nor fallback, raises a message box.
    EXPECT_TRUE(Messages().empty());
}

// The projection view is 300 columns wide for three lanes, so a mouse x equals a plane column.
// Separator 1 sits at column 99. Moving it to 130 widens lane 1 by 31 and narrows lane 2 from 99
// to 68, while lane 3 stays at 102. Finish divides by the lane count and rounds: 130/3 = 43.3 →
// 43, 68/3 = 22.7 → 23, 102/3 = 34, which still totals 100.
TEST_F(Page3Test, DraggingASeparatorInSmallStepsMovesItAndFinishStoresTheShares) {
    const RenderedRoad& road = ThreeLaneRoad();
    Qt::CursorShape whileDragging = Qt::ArrowCursor;
    Qt::CursorShape afterRelease = Qt::SizeHorCursor;
    Qt::CursorShape overSeparator = Qt::ArrowCursor;
    EXPECT_EQ(RunResultPage(road.picture, road.scene, road.camera, kReferenceMode,
                            [&](ResultPage& page) {
                                page.Click(kProjectionRadio);
                                // Four columns left of the separator already counts as a hit, so
                                // the hover cursor changes before any press.
                                page.MoveTo(95, 150);
                                overSeparator = page.View()->cursor().shape();
                                page.PressAt(99, 150);
                                // Steps of three columns. The loop's last step is 129, and the
                                // explicit move that follows lands exactly on 130.
                                for (int x = 102; x <= 130; x += 3) {
                                    page.MoveTo(std::min(x, 130), 150);
                                }
                                page.MoveTo(130, 150);
                                whileDragging = page.View()->cursor().shape();
                                page.ReleaseAt(130, 150);
                                // Zero means no separator is held. The separator being dragged is
                                // numbered from 1, as the later tests show.
                                EXPECT_EQ(g_page3.dragging, 0);
                                EXPECT_EQ(Widths(3), (std::vector<double>{130, 68, 102}));
                                // Column 60 lies inside lane 1, away from every separator, so the
                                // cursor must fall back to the arrow.
                                page.MoveTo(60, 150);
                                afterRelease = page.View()->cursor().shape();
                                page.PressButton("finish");
                            }),
              WizardSheet::kFinished);
    EXPECT_EQ(overSeparator, Qt::SizeHorCursor);
    EXPECT_EQ(whileDragging, Qt::SizeHorCursor);
    EXPECT_EQ(afterRelease, Qt::ArrowCursor);
    EXPECT_EQ(Shares(3), (std::vector<uint32_t>{43, 23, 34}));
}

// Separator 1 starts at 99 and walks left in steps of three down to 21. A move that would leave
// lane 1 narrower than 20 columns is dropped whole: the width stays 21 rather than being clamped
// to 20. Exactly 20 is accepted, and lane 2 takes up the rest: 198 − 20 = 178.
TEST_F(Page3Test, ALaneIsNeverNarrowerThanTwentyColumnsAndAReleaseAnywhereEndsTheDrag) {
    const RenderedRoad& road = ThreeLaneRoad();
    EXPECT_EQ(RunResultPage(road.picture, road.scene, road.camera, kReferenceMode,
                            [&](ResultPage& page) {
                                page.Click(kProjectionRadio);
                                page.PressAt(99, 100);
                                for (int x = 96; x >= 21; x -= 3) {
                                    page.MoveTo(x, 100);
                                }
                                EXPECT_EQ(g_page3.laneWidths[0], 21);
                                page.MoveTo(19, 100);  // 19 columns: refused
                                EXPECT_EQ(g_page3.laneWidths[0], 21);
                                page.MoveTo(20, 100);  // exactly 20: taken
                                EXPECT_EQ(Widths(3), (std::vector<double>{20, 178, 102}));
                                // Released outside the view: the drag still ends.
                                page.ReleaseAt(20, -40);
                                EXPECT_EQ(g_page3.dragging, 0);
                                page.MoveTo(25, 100);
                                EXPECT_EQ(g_page3.laneWidths[0], 20);
                                // Cancel here only closes the page. The stored shares are not
                                // examined in this test.
                                page.PressButton("cancel");
                            }),
              WizardSheet::kCancelled);
}

// In the work-zone view the separators are drawn on the picture through `planeToImage`. Plane
// point (99, 250) is therefore the picture pixel to aim at.
TEST_F(Page3Test, SeparatorsAreHitAndDraggedOnThePictureInTheWorkZoneView) {
    const RenderedRoad& road = ThreeLaneRoad();
    EXPECT_EQ(RunResultPage(road.picture, road.scene, road.camera, kReferenceMode,
                            [&](ResultPage& page) {
                                // Separator 1 meets the zone's first row at its outline corner.
                                double x = 0, y = 0;
                                ASSERT_TRUE(MapThroughMatrix(g_page3.planeToImage, 99, 250, x, y));
                                // Truncation puts the press within a pixel of the mapped point,
                                // which lies inside the hit range.
                                const QPoint at(static_cast<int>(x), static_cast<int>(y));
                                page.MoveTo(at.x(), at.y());
                                EXPECT_EQ(page.View()->cursor().shape(), Qt::SizeHorCursor);
                                EXPECT_EQ(page.Text(kCursorReadout), QString());  // no readout here
                                page.PressAt(at.x(), at.y());
                                EXPECT_EQ(g_page3.dragging, 1);
                                page.MoveTo(at.x() + 2, at.y());
                                // A picture-space drag still moves only the boundary between lanes
                                // 1 and 2. Their sum stays at 198, whatever the mapping does to
                                // the step size.
                                EXPECT_GT(g_page3.laneWidths[0], 99);
                                EXPECT_DOUBLE_EQ(g_page3.laneWidths[0] + g_page3.laneWidths[1],
                                                 198);
                                page.ReleaseAt(at.x() + 2, at.y());
                                page.PressButton("cancel");
                            }),
              WizardSheet::kCancelled);
}

// The cursor readout lies over the view's lowest rows, where a panned camera ends its separators:
// a plain label, it lets the mouse through to them.
TEST_F(Page3Test, SeparatorsUnderTheCursorReadoutAreHitAndDragged) {
    // A six-lane road with its own rendering, kept static so that it is rendered once. The
    // separator ends here fall under the readout label.
    static const RenderedRoad road = RenderRoad(400, 300, 6, 6);
    EXPECT_EQ(
        RunResultPage(
            road.picture, road.scene, road.camera, kReferenceMode,
            [&](ResultPage& page) {
                // Separator 1 ends at the zone's first row.
                double x = 0, y = 0;
                // The separator's end is taken at row `kPlaneRows` rather than the literal 250
                // used elsewhere, so the point follows the page's own constant.
                ASSERT_TRUE(MapThroughMatrix(g_page3.planeToImage, g_page3.laneWidths[0],
                                             C_SCN_Page3::kPlaneRows, x, y));
                const QPoint at(static_cast<int>(x), static_cast<int>(y));
                // Precondition of the test: the target point really lies under the readout.
                // Without it, a hit would prove nothing about the label passing the mouse through.
                // The view point is mapped into the parent's coordinates, in which the readout's
                // geometry is compared.
                ASSERT_TRUE(
                    page.Item(kCursorReadout)->geometry().contains(page.View()->mapToParent(at)));
                page.MoveTo(at.x(), at.y());
                EXPECT_EQ(page.View()->cursor().shape(), Qt::SizeHorCursor);
                const double before = g_page3.laneWidths[0];
                page.PressAt(at.x(), at.y());
                EXPECT_EQ(g_page3.dragging, 1);
                // Three pixels left in the picture must narrow lane 1. The exact amount depends on
                // the mapping, so only the direction is checked.
                page.MoveTo(at.x() - 3, at.y());
                EXPECT_LT(g_page3.laneWidths[0], before);
                page.ReleaseAt(at.x() - 3, at.y());
                EXPECT_EQ(g_page3.dragging, 0);
                page.PressButton("cancel");
            }),
        WizardSheet::kCancelled);
}

// Stored shares 30, 30, 40 become widths 90, 90, 120 (share × 3). The drag from column 90 to 110
// gives 110, 70, 120. Leaving through Back and returning through Next rebuilds the widths from the
// stored shares, so the unfinished drag is dropped. Finish then stores the original shares.
TEST_F(Page3Test, ReturningFromTheWorkZonePageRestoresTheStoredWidths) {
    const RenderedRoad& road = ThreeLaneRoad();
    AffixmentScene scene = road.scene;
    const uint32_t stored[3] = {30, 30, 40};
    std::memcpy(scene.laneWidth, stored, sizeof stored);
    EXPECT_EQ(
        RunWorkZoneAndResultPages(road.picture, scene, road.camera, kReferenceMode,
                                  [&](ResultPage& page) {
                                      // The run starts on the work-zone page; Next reaches the
                                      // result page.
                                      page.PressButton("next");
                                      ASSERT_TRUE(page.Active());
                                      EXPECT_EQ(Widths(3), (std::vector<double>{90, 90, 120}));
                                      page.Click(kProjectionRadio);
                                      page.Drag(90, 110, 150, 4);
                                      EXPECT_EQ(Widths(3), (std::vector<double>{110, 70, 120}));
                                      page.PressButton("back");
                                      page.PressButton("next");
                                      EXPECT_EQ(Widths(3), (std::vector<double>{90, 90, 120}));
                                      page.PressButton("finish");
                                  }),
        WizardSheet::kFinished);
    EXPECT_EQ(Shares(3), (std::vector<uint32_t>{30, 30, 40}));
}

// The projection view is 300 × 288 and counts rows from its bottom. At y = 48 the plane row is 288
// − 48 = 240, and the readout shows 240 rows as 20 metres, so each row is 1/12 m.
TEST_F(Page3Test, TheReadoutShowsMetresInTheProjectionViewUntilTheMouseLeavesAndHelpExplains) {
    const RenderedRoad& road = ThreeLaneRoad();
    EXPECT_EQ(RunResultPage(road.picture, road.scene, road.camera, kReferenceMode,
                            [&](ResultPage& page) {
                                page.Click(kProjectionRadio);
                                EXPECT_EQ(page.View()->size(), QSize(300, 288));
                                page.MoveTo(150, 48);
                                EXPECT_EQ(page.Text(kCursorReadout),
                                          QString::asprintf("%f, %f", 150 * g_page3.metresPerColumn,
                                                            240 * g_page3.metresPerRow));
                                EXPECT_EQ(page.Text(kCursorReadout).section(", ", 1), "20.000000");
                                // Moving over another control leaves the view. After Settle the
                                // readout must be blank, not frozen at its last value.
                                page.MoveOver(kGridCheckBox);  // leave the view
                                Settle();
                                EXPECT_EQ(page.Text(kCursorReadout), QString());
                                page.Click(kWorkZoneRadio);
                                // The work-zone view takes the picture's own 400 × 300 size.
                                EXPECT_EQ(page.View()->size(), QSize(400, 300));
                                page.PressButton("help");
                                ASSERT_NE(g_helpTip.tipWindow, nullptr);
                                EXPECT_EQ(g_helpTip.tipWindow->Text(), LoadString(107));
                                // The tip is closed before Cancel, so it does not outlive the
                                // page.
                                CloseHelpTip();
                                page.PressButton("cancel");
                            }),
              WizardSheet::kCancelled);
}

// With the pairs cleared there is nothing to estimate from, so the slider opens at 50, roll 0. A
// slider position p stands for roll (p − 50)/250: 50 gives 0 and 60 gives 0.04. Finish stores the
// edge ends as picture points, and the camera model's ground points at that roll, in centimetres.
TEST_F(Page3Test, CameraModeFinishStoresTheModelsGroundPointsAtTheSlidersRoll) {
    const RenderedRoad& road = ThreeLaneRoad();
    const AffixmentScene& truth = road.scene;
    const AffixmentCamera& camera = road.camera;
    AffixmentPoint ends[4];
    EdgeEnds(truth, ends);
    for (const int position : {50, 60}) {
        SCOPED_TRACE(position);
        AffixmentScene scene = truth;
        std::memset(scene.earth, 0, sizeof scene.earth);  // no pairs: the estimate gives 50
        std::memset(scene.image, 0, sizeof scene.image);
        EXPECT_EQ(RunResultPage(road.picture, scene, camera, kCameraMode,
                                [&](ResultPage& page) {
                                    auto* slider = static_cast<QSlider*>(page.Item(kRollSlider));
                                    EXPECT_EQ(g_page3.rollPosition, 50);
                                    EXPECT_EQ(slider->value(), 50);
                                    EXPECT_EQ(page.Text(kRollText), "0.0000");
                                    slider->setValue(position);
                                    page.PressButton("finish");
                                }),
                  WizardSheet::kFinished);
        const double roll = (position - 50) / 250.0;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(g_scene.image[k].x, ends[k].x);
            EXPECT_EQ(g_scene.image[k].y, ends[k].y);
            const AffixmentPoint model = ModelGround(truth, camera, road.picture, ends[k], roll);
            EXPECT_EQ(g_scene.earth[k].x, model.x);
            EXPECT_EQ(g_scene.earth[k].y, model.y);
            if (position == 50) {
                // The renderer's own ground point of the marked pixel, in centimetres.
                const double tolerance = 0.01 * std::hypot(truth.earth[k].x, truth.earth[k].y);
                EXPECT_NEAR(g_scene.earth[k].x, truth.earth[k].x, tolerance);
                EXPECT_NEAR(g_scene.earth[k].y, truth.earth[k].y, tolerance);
            }
        }
    }
    EXPECT_TRUE(Messages().empty());
}

// Position 0 is roll (0 − 50)/250 = −0.2, shown in degrees as −0.2 × 180/π = −11.4592. Position
// 100 gives +0.2, shown as 11.4592.
TEST_F(Page3Test, TheSliderShowsTheRollInDegreesAndOnlyCameraModeOffersIt) {
    const RenderedRoad& road = ThreeLaneRoad();
    AffixmentScene scene = road.scene;
    EXPECT_EQ(RunResultPage(road.picture, scene, road.camera, kCameraMode,
                            [&](ResultPage& page) {
                                QWidget* slider = page.Item(kRollSlider);
                                EXPECT_TRUE(slider->isEnabled());
                                slider->setFocus();
                                QTest::keyClick(slider, Qt::Key_Home);
                                EXPECT_EQ(g_page3.rollPosition, 0);
                                EXPECT_EQ(page.Text(kRollText), "-11.4592");
                                QTest::keyClick(slider, Qt::Key_End);
                                EXPECT_EQ(g_page3.rollPosition, 100);
                                EXPECT_EQ(page.Text(kRollText), "11.4592");
                                page.PressButton("cancel");
                            }),
              WizardSheet::kCancelled);
    // In reference mode the roll controls are disabled and the text reads a bare "0", not the
    // four-decimal form.
    EXPECT_EQ(RunResultPage(road.picture, scene, road.camera, kReferenceMode,
                            [&](ResultPage& page) {
                                for (const int id : {1025, kRollSlider, kRollText}) {
                                    EXPECT_FALSE(page.Item(id)->isEnabled()) << id;
                                }
                                EXPECT_EQ(page.Text(kRollText), "0");
                                page.PressButton("cancel");
                            }),
              WizardSheet::kCancelled);
}

// Pairs are made by the model itself at a known roll, so the estimate should come back at position
// 50 + 250 × roll: 0.1 → 75, −0.1 → 25. An estimate of 0.205 would be 101.25, so it is held at 100
// (roll 0.2). An estimate of 0.25 is thrown out, and the slider stays at 50.
TEST_F(Page3Test, TheRollIsEstimatedFromStoredPairsOrLeftAtZero) {
    const RenderedRoad& road = ThreeLaneRoad();
    const AffixmentCamera& camera = road.camera;
    struct Case {
        double roll;  // of the stored pairs; NAN: no pairs stored
        int position;
        // One step of slack for the estimate's rounding. The clamped, rejected and empty cases
        // must land exactly.
        int tolerance;
    };
    const Case cases[] = {
        {0.1, 75, 1},  {-0.1, 25, 1}, {0.0, 50, 1}, {0.205, 100, 0},  // clamped to 0.2
        {0.25, 50, 0},                                                // beyond 0.21: rejected
        {NAN, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        AffixmentScene scene = road.scene;
        AffixmentPoint ends[4];
        EdgeEnds(scene, ends);
        for (int k = 0; k < 4; ++k) {
            // The NAN case stores zeroed pairs, which stand for no stored pairs.
            scene.image[k] = std::isnan(c.roll) ? AffixmentPoint{} : ends[k];
            scene.earth[k] = std::isnan(c.roll)
                                 ? AffixmentPoint{}
                                 : ModelGround(scene, camera, road.picture, ends[k], c.roll);
        }
        int slider = -1;
        // Only the slider's position when the page opens matters, so the run's outcome is ignored.
        RunResultPage(road.picture, scene, camera, kCameraMode, [&](ResultPage& page) {
            slider = static_cast<QSlider*>(page.Item(kRollSlider))->value();
            page.PressButton("cancel");
        });
        EXPECT_NEAR(g_page3.rollPosition, c.position, c.tolerance);
        EXPECT_EQ(slider, g_page3.rollPosition);
    }
}

// Stored pairs whose picture horizon, the row y = x / 5, passes exactly through the corner (0, 0):
// normalised at that corner, their homography comes out near 1e17, and its inverse gives both
// probes a third component below DBL_EPSILON. Taken at face value the probes would cross the
// middle row at its centre and make a roll of -0.197 (position 1); the estimate is rejected.
TEST_F(Page3Test, AProbeWithoutAPicturePointRejectsTheEstimate) {
    const RenderedRoad& road = ThreeLaneRoad();
    AffixmentScene scene = road.scene;
    // Y = 5300 / (y - x / 5) metres along the road, X = (x - 55) / 500 of it across.
    const AffixmentPoint image[4] = {{5, 21}, {105, 41}, {5, 41}, {105, 61}};
    const AffixmentPoint earth[4] = {{-2650, 26500}, {2650, 26500}, {-1325, 13250}, {1325, 13250}};
    std::copy(image, image + 4, scene.image);
    std::copy(earth, earth + 4, scene.earth);
    AffixmentCamera camera = road.camera;
    camera.cameraHeight = 17.517583;  // puts the middle row's line through the centre

    double from[8], to[8], H[9], Hinv[9];
    for (int k = 0; k < 4; ++k) {
        from[2 * k] = image[k].x;
        from[2 * k + 1] = image[k].y;
        // Ground points go from centimetres to metres, the unit ProjectImagePointToGround returns.
        to[2 * k] = earth[k].x / 100.0;
        to[2 * k + 1] = earth[k].y / 100.0;
    }
    // H maps picture to ground. Its inverse carries the probes' ground points back into picture
    // space, where their third homogeneous component is examined.
    ASSERT_TRUE(ComputeHomography4(from, to, H));
    ASSERT_TRUE(Invert3x3(H, Hinv));
    const int32_t edges[2][4] = {{scene.leftRoadEdge[0].x, scene.leftRoadEdge[0].y,
                                  scene.leftRoadEdge[1].x, scene.leftRoadEdge[1].y},
                                 {scene.rightRoadEdge[0].x, scene.rightRoadEdge[0].y,
                                  scene.rightRoadEdge[1].x, scene.rightRoadEdge[1].y}};
    double vx = 0, vy = 0;
    ASSERT_TRUE(FindVanishingPoint(edges, 300, &vx, &vy));
    // The probes are the first and last columns on the middle row, 300/2 = 150, projected at roll
    // 0.
    for (const double x : {0.0, 399.0}) {
        double X = 0, Y = 0;
        ASSERT_TRUE(ProjectImagePointToGround(
            x, 150, vx, vy, 400, 300, camera.cameraHeight, camera.focus,
            static_cast<int32_t>(camera.effectivePixelsWidth),
            static_cast<int32_t>(camera.effectivePixelsHeight), camera.cellWidth / 1000,
            camera.cellHeight / 1000, 0, &X, &Y));
        // The third component of Hinv applied to (X, Y, 1). Dividing by it would yield enormous
        // but finite picture coordinates rather than an error.
        const double w = Hinv[6] * X + Hinv[7] * Y + Hinv[8];
        // Confirms the setup: tiny but not zero. A test for exact zero alone would let these
        // probes through.
        EXPECT_LT(std::fabs(w), DBL_EPSILON) << x;
        EXPECT_NE(w, 0) << x;
    }

    int slider = -1;
    RunResultPage(road.picture, scene, camera, kCameraMode, [&](ResultPage& page) {
        slider = static_cast<QSlider*>(page.Item(kRollSlider))->value();
        page.PressButton("cancel");
    });
    // The estimate is rejected, and the slider stays at the centre rather than moving to position
    // 1.
    EXPECT_EQ(g_page3.rollPosition, 50);
    EXPECT_EQ(slider, 50);
}

// Through the whole wizard, so that Cancel is seen from the caller's side.
TEST_F(Page3Test, CameraModeRefusesGroundPointsItCannotStoreAndCancelKeepsTheRecords) {
    const RenderedRoad& road = ThreeLaneRoad();
    AffixmentCamera high = road.camera;
    // From this height the far edge ends project past 32767 cm, the most an int16_t centimetre
    // value holds.
    high.cameraHeight = 100;  // the far ends lie beyond 327 m
    AffixmentScene parallel = road.scene;
    // Both edges move 50 right for every 200 up. They are parallel, so they have no vanishing
    // point.
    parallel.leftRoadEdge[0] = {100, 290};
    parallel.leftRoadEdge[1] = {150, 90};
    parallel.rightRoadEdge[0] = {300, 290};
    parallel.rightRoadEdge[1] = {350, 90};
    const std::pair<AffixmentScene, AffixmentCamera> cases[] = {{road.scene, high},
                                                                {parallel, road.camera}};
    // Encoded once and passed to each run, since ShowWizard takes the encoded picture rather than
    // a QImage.
    const QByteArray picture = EncodePicture(road.picture, "png");
    for (const auto& [sceneBefore, cameraBefore] : cases) {
        const size_t before = Messages().size();
        QImage projection;
        QRgb background = 0;
        // The steps are registered before ShowWizard is called, since the sheet it opens is modal.
        WhenModalShown([&](QWidget& sheet) {
            PassCameraPage(sheet);
            PressSheetButton(sheet, "next");
            ResultPage page(dynamic_cast<WizardSheet&>(sheet));
            ASSERT_TRUE(page.Active());
            page.PressButton("finish");
            // A refused Finish keeps the page and the sheet open.
            EXPECT_TRUE(page.Active());
            EXPECT_TRUE(sheet.isVisible());
            page.Click(kProjectionRadio);
            projection = page.GrabView();
            background = page.View()->palette().color(QPalette::Window).rgb();
            page.PressButton("cancel");
        });
        // Copies go to ShowWizard so the case's originals remain for the byte comparison
        // afterwards.
        AffixmentScene scene = sceneBefore;
        AffixmentCamera camera = cameraBefore;
        EXPECT_EQ(ShowWizard(picture, scene, camera), 0);
        // Exactly one message per run: the refusal, with string 9 under the caption "ZONEMARK".
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().back().caption, "ZONEMARK");
        EXPECT_EQ(Messages().back().text, LoadString(9));
        EXPECT_EQ(std::memcmp(&scene, &sceneBefore, sizeof scene), 0);
        EXPECT_EQ(std::memcmp(&camera, &cameraBefore, sizeof camera), 0);
        // Nothing was ever rendered: the projection view is empty.
        EXPECT_EQ(projection.size(), QSize(300, 288));
        EXPECT_TRUE(AllOf(projection, background));
    }
}

// Camera values changed on a return to the first page: the zone rendered from the reference
// pairs of the first visit must not pass for one of the new values.
TEST_F(Page3Test, CameraValuesWithoutAProjectionShowNoZoneOfAnEarlierVisit) {
    // Converted so that a view showing nothing but the picture can compare equal to it below.
    const RenderedRoad& road = ThreeLaneRoad();
    const QImage picture = road.picture.convertToFormat(QImage::Format_RGB32);
    QImage shownBefore, zone, projection;
    QString readout = "unset";
    QRgb background = 0;
    bool finishRefused = false;
    Qt::CursorShape cursorBefore = Qt::ArrowCursor;
    std::vector<Qt::CursorShape> cursorsAfter;
    std::vector<double> widthsAfterDrag;
    std::vector<Qt::CursorShape> cursorsInProjection;
    std::vector<double> widthsAfterProjectionDrag;
    WhenModalShown([&](QWidget& sheet) {
        // The first visit uses the reference pairs, so the result page gets a projection and draws
        // a zone.
        UseReferencePoints(sheet);
        PressSheetButton(sheet, "next");
        PressSheetButton(sheet, "next");
        ResultPage page(dynamic_cast<WizardSheet&>(sheet));
        ASSERT_TRUE(page.Active());
        shownBefore = page.GrabView();
        // Where separator 1 lies on the picture while this visit's projection holds.
        double x = 0, y = 0;
        // Separator 1's picture position is recorded during this first visit. Later presses reuse
        // it after the projection is gone.
        ASSERT_TRUE(MapThroughMatrix(g_page3.planeToImage, g_page3.laneWidths[0], 250, x, y));
        const QPoint separator(static_cast<int>(x), static_cast<int>(y));
        page.MoveTo(separator.x(), separator.y());
        cursorBefore = page.View()->cursor().shape();
        page.MoveOver(kWorkZoneRadio);  // off the view, on the way to Back

        PressSheetButton(sheet, "back");
        PressSheetButton(sheet, "back");
        // Two Backs must reach template 102. The camera values are then changed there.
        ASSERT_EQ(ActiveTemplate(sheet), 102);
        ClickAt(PageControl(sheet, 1124), QPoint(4, 6));
        // A camera height of 100 puts the far ends beyond the storable range, so this visit builds
        // no projection.
        TypeInto(PageControl(sheet, 1120), "100");  // the far ends lie beyond 327 m
        PressSheetButton(sheet, "next");
        PressSheetButton(sheet, "next");
        ASSERT_TRUE(page.Active());
        zone = page.GrabView();
        // Nothing is drawn there now, so nothing may be grabbed there either.
        page.MoveTo(separator.x(), separator.y());
        // Six cursor readings follow: the hover, after the press, three during the moves, and
        // after the release. Every one must be the arrow, since nothing is drawn to grab.
        cursorsAfter.push_back(page.View()->cursor().shape());
        page.PressAt(separator.x(), separator.y());
        cursorsAfter.push_back(page.View()->cursor().shape());
        for (int step = 1; step <= 3; ++step) {
            page.MoveTo(separator.x() - 2 * step, separator.y());
            cursorsAfter.push_back(page.View()->cursor().shape());
        }
        page.ReleaseAt(separator.x() - 6, separator.y());
        cursorsAfter.push_back(page.View()->cursor().shape());
        widthsAfterDrag = Widths(3);
        page.Click(kProjectionRadio);
        projection = page.GrabView();
        background = page.View()->palette().color(QPalette::Window).rgb();
        // Where the first visit would have shown metres, the readout must stay blank with no
        // projection.
        page.MoveTo(150, 48);
        readout = page.Text(kCursorReadout);
        // Nor in the empty projection view, where separator 1 stood at column 99.
        page.MoveTo(99, 48);
        cursorsInProjection.push_back(page.View()->cursor().shape());
        page.PressAt(99, 48);
        page.MoveTo(93, 48);
        cursorsInProjection.push_back(page.View()->cursor().shape());
        page.ReleaseAt(93, 48);
        widthsAfterProjectionDrag = Widths(3);
        page.PressButton("finish");
        finishRefused = page.Active();
        page.PressButton("cancel");
    });
    // The reference points come with `road.scene`, and the camera starts from the rendered road's.
    AffixmentScene scene = road.scene;  // brings its four reference points
    AffixmentCamera camera = road.camera;
    EXPECT_EQ(ShowWizard(EncodePicture(road.picture, "png"), scene, camera), 0);

    EXPECT_NE(shownBefore, picture);  // the first visit drew its zone
    EXPECT_EQ(cursorBefore, Qt::SizeHorCursor);
    // The zone view shows the bare picture, not a leftover zone from the first visit.
    EXPECT_EQ(zone, picture);
    EXPECT_EQ(cursorsAfter, std::vector<Qt::CursorShape>(6, Qt::ArrowCursor));
    // The default widths remain untouched by either drag.
    EXPECT_EQ(widthsAfterDrag, (std::vector<double>{99, 99, 102}));  // what Finish would store
    EXPECT_EQ(g_page3.overlayLanes, 0);
    ASSERT_EQ(projection.size(), QSize(300, 288));
    EXPECT_TRUE(AllOf(projection, background));
    EXPECT_EQ(readout, QString());
    EXPECT_EQ(cursorsInProjection, std::vector<Qt::CursorShape>(2, Qt::ArrowCursor));
    EXPECT_EQ(widthsAfterProjectionDrag, (std::vector<double>{99, 99, 102}));
    EXPECT_TRUE(finishRefused);
    // Only the refused Finish raised a message during the whole run.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "ZONEMARK");
    EXPECT_EQ(Messages()[0].text, LoadString(9));
}

TEST_F(Page3Test, ReferencePairsWithoutAProjectionStillFinish) {
    const RenderedRoad& road = ThreeLaneRoad();
    AffixmentScene scene = road.scene;
    for (int k = 0; k < 4; ++k) {
        // The points are (50, 60), (90, 100), (130, 140) and (170, 180), all on the line y = x +
        // 10. No plane mapping can be fitted to them, so no projection is built.
        scene.image[k] = {static_cast<int16_t>(50 + 40 * k), static_cast<int16_t>(60 + 40 * k)};
    }
    EXPECT_EQ(RunResultPage(road.picture, scene, road.camera, kReferenceMode,
                            [&](ResultPage& page) { page.PressButton("finish"); }),
              WizardSheet::kFinished);
    EXPECT_TRUE(Messages().empty());
    // Without a projection the bitmap stays null. Finish still succeeds silently, storing the
    // three-lane default shares.
    EXPECT_TRUE(g_page3.projectionBitmap.IsNull());
    EXPECT_EQ(Shares(3), (std::vector<uint32_t>{33, 33, 34}));
}

}  // namespace
