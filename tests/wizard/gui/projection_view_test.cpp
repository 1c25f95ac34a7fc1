// The projection of the work zone and the two views of the result page: an undistorted top view
// in both modes, repeatable renders, a failed render that changes nothing, the grid and the
// overlay as drawn.
#include <gtest/gtest.h>

#include <QPainter>
#include <climits>
#include <cmath>
#include <vector>

#include "gui_test_support.h"
#include "rendered_road.h"
#include "result_page_driver.h"
#include "wizard/page3.h"
#include "wizard/platform/wizard_sheet.h"
#include "wizard/projection_view.h"
#include "wizard/wizard_run.h"

namespace {

// Where the bright stripe near column `around` lies, averaged over the rows first..last: the
// middle of the columns brighter than halfway between the darkest and the brightest.
double StripeColumn(const QImage& projection, int around, int first, int last) {
    constexpr int kReach = 12;
    std::vector<double> mean;
    for (int column = around - kReach; column <= around + kReach; ++column) {
        double sum = 0;
        for (int row = first; row <= last; ++row) {
            sum += qGreen(projection.pixel(column, row));
        }
        mean.push_back(sum / (last - first + 1));
    }
    const auto [low, high] = std::minmax_element(mean.begin(), mean.end());
    const double half = (*low + *high) / 2;
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < mean.size(); ++i) {
        if (mean[i] > half) {
            sum += around - kReach + static_cast<int>(i);
            ++count;
        }
    }
    return sum / count;
}

QImage Played(const Recording& recording) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPicture(0, 0, recording.Picture());
    return image;
}

bool IsColour(const QImage& image, QPoint at, QRgb colour, int reach = 1) {
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixel(p) == colour) {
                return true;
            }
        }
    }
    return false;
}

class ProjectionViewTest : public GuiTest {};

TEST_F(ProjectionViewTest, LaneMarkingsMeetTheLaneBordersNearAndFarInBothModes) {
    struct Case {
        int lanes, width, height, mode;
        double pan;
    };
    const Case cases[] = {
        {3, 400, 300, kCameraMode, 0},
        {3, 400, 300, kReferenceMode, 0},
        {4, 400, 300, kCameraMode, 6},
        {4, 703, 400, kReferenceMode, -5},  // rows of 2109 bytes padded to 2112
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes " << c.width << " wide, mode "
                                        << c.mode << ", pan " << c.pan);
        const RenderedRoad road = RenderRoad(c.width, c.height, c.lanes, c.pan);
        RunResultPage(road.picture, road.scene, road.camera, c.mode,
                      [](ResultPage& page) { page.PressButton("cancel"); });
        ASSERT_FALSE(g_page3.projectionBitmap.IsNull());
        const QImage projection = g_page3.projectionBitmap.Image();
        ASSERT_EQ(projection.size(), QSize(c.lanes * 100, 288));
        double border = 0;
        for (int k = 1; k < c.lanes; ++k) {
            border += g_page3.laneWidths[k - 1];
            EXPECT_NEAR(StripeColumn(projection, k * 100, 0, 95), border, 3) << "far, " << k;
            EXPECT_NEAR(StripeColumn(projection, k * 100, 192, 287), border, 3) << "near, " << k;
        }
    }
}

TEST_F(ProjectionViewTest, RendersRepeatAndAFailedRenderChangesNothing) {
    const RenderedRoad road = RenderRoad(400, 300, 3);
    RunResultPage(road.picture, road.scene, road.camera, kReferenceMode, [](ResultPage& page) {
        ASSERT_FALSE(g_page3.projectionBitmap.IsNull());
        const QImage first = g_page3.projectionBitmap.Image();
        ASSERT_TRUE(g_page3.RenderProjection());
        EXPECT_EQ(g_page3.projectionBitmap.Image(), first);

        C_SCN_Page3 kept;
        std::copy(&g_page3.laneOutlines[0][0], &g_page3.laneOutlines[0][0] + 24,
                  &kept.laneOutlines[0][0]);
        std::copy(&g_page3.laneArrows[0][0], &g_page3.laneArrows[0][0] + 42,
                  &kept.laneArrows[0][0]);
        const QImage overlay = Played(*g_page3.overlay);
        // A horizontal left edge gives no plane.
        g_scene.leftRoadEdge[1].y = g_scene.leftRoadEdge[0].y;
        EXPECT_FALSE(g_page3.RenderProjection());
        g_page3.BuildZoneOverlay();
        EXPECT_EQ(g_page3.projectionBitmap.Image(), first);
        EXPECT_EQ(g_page3.overlayLanes, 3);
        EXPECT_TRUE(std::equal(&kept.laneOutlines[0][0], &kept.laneOutlines[0][0] + 24,
                               &g_page3.laneOutlines[0][0]));
        EXPECT_TRUE(std::equal(&kept.laneArrows[0][0], &kept.laneArrows[0][0] + 42,
                               &g_page3.laneArrows[0][0]));
        EXPECT_EQ(Played(*g_page3.overlay), overlay);
        page.PressButton("cancel");
    });
}

TEST_F(ProjectionViewTest, TheViewsShowTheOverlayOrTheProjectionWithGridAndSeparators) {
    const RenderedRoad road = RenderRoad(400, 300, 3);
    RunResultPage(road.picture, road.scene, road.camera, kReferenceMode, [&](ResultPage& page) {
        const QRgb green = qRgb(0, 255, 0);
        const QRgb yellow = qRgb(255, 255, 0);
        const QImage zone = page.GrabView();
        SaveScreenshot(page.Sheet(), "page3_work_zone");
        // Outlines over the picture: the left side of lane 0 runs from corner 0 to 1.
        const QPoint* corners = g_page3.laneOutlines[0];
        const QPoint lower = corners[1];
        const QPoint upper = corners[0];
        EXPECT_TRUE(IsColour(zone, (lower * 3 + upper) / 4, green));
        // The arrow's tip of an away lane is filled yellow inside its red border.
        const QPoint* arrow = g_page3.laneArrows[1];
        EXPECT_TRUE(IsColour(zone, (arrow[0] + arrow[1] + arrow[5] + arrow[6]) / 4, yellow));
        EXPECT_EQ(zone.pixel(5, 5), road.picture.pixel(5, 5));

        page.Click(kProjectionRadio);
        const QImage plain = page.GrabView();
        EXPECT_EQ(plain.pixel(30, 30), g_page3.projectionBitmap.Image().pixel(30, 30));
        page.Click(kGridCheckBox);
        const QImage grid = page.GrabView();
        SaveScreenshot(page.Sheet(), "page3_projection_grid");
        for (const int x : {99, 198}) {  // separators at the default widths
            EXPECT_EQ(grid.pixel(x, 1), green);
            EXPECT_EQ(grid.pixel(x, 285), green);
        }
        int dots = 0;
        for (int x = 0; x < 60; ++x) {
            dots += grid.pixel(x, 24) == yellow ? 1 : 0;
        }
        EXPECT_GT(dots, 10);
        EXPECT_LT(dots, 50);  // dotted, not solid
        const int column = GridColumns(g_page3.metresPerColumn, 300).front();
        EXPECT_EQ(column, static_cast<int>(2 / g_page3.metresPerColumn + 0.5));
        dots = 0;
        for (int y = 0; y < 20; ++y) {
            dots += grid.pixel(column, y) == yellow ? 1 : 0;
        }
        EXPECT_GT(dots, 3);
        page.PressButton("cancel");
    });
}

TEST_F(ProjectionViewTest, AZoneReachingBeyondThePicturesHorizonStillRendersAndDraws) {
    const RenderedRoad road = RenderRoad(400, 300, 3);
    AffixmentScene scene = road.scene;
    for (AffixmentPoint& point : scene.earth) {
        point.y = static_cast<int16_t>(point.y / 8);  // a road eight times shorter
    }
    RunResultPage(road.picture, scene, road.camera, kReferenceMode, [](ResultPage& page) {
        EXPECT_FALSE(g_page3.projectionBitmap.IsNull());
        page.GrabView();
        page.Click(kProjectionRadio);
        page.Click(kGridCheckBox);
        page.GrabView();
        page.PressButton("cancel");
    });
}

TEST(GridColumns, EachColumnOnceWhateverTheScale) {
    const std::vector<int> fine = GridColumns(0.035, 300);
    EXPECT_EQ(fine, (std::vector<int>{57, 114, 171, 229, 286}));
    // Half a column per step: the steps share columns, each is drawn once.
    const std::vector<int> halves = GridColumns(4, 300);
    ASSERT_EQ(halves.size(), 299u);
    EXPECT_EQ(halves.front(), 1);
    EXPECT_EQ(halves.back(), 299);
    // Steps that stay on column 0 for a long time, and ones that never leave it.
    EXPECT_EQ(GridColumns(1e6, 600).size(), 600u);
    EXPECT_EQ(GridColumns(1e300, 600), std::vector<int>{0});
    EXPECT_TRUE(GridColumns(0, 600).empty());
    EXPECT_TRUE(GridColumns(NAN, 600).empty());
}

TEST(SaturatedInt, TruncatesWithinTheRangeAndSaturatesBeyond) {
    EXPECT_EQ(SaturatedInt(-2.7), -2);
    EXPECT_EQ(SaturatedInt(2.7), 2);
    EXPECT_EQ(SaturatedInt(1e20), INT_MAX);
    EXPECT_EQ(SaturatedInt(-1e20), INT_MIN);
    EXPECT_EQ(SaturatedInt(INFINITY), INT_MAX);
    EXPECT_EQ(SaturatedInt(NAN), 0);
}

// The sampling clamp: a plane pixel whose picture position lies beyond the picture, or is not a
// number at all, samples the border pixel; such a value is never converted to int.
TEST(ClampedPixel, TruncatesWithinThePictureAndTakesTheBorderBeyondIt) {
    const struct {
        double value;
        int pixel;
    } cases[] = {{0, 0},    {2.7, 2},   {398.99, 398},  {399, 399}, {1e20, 399}, {INFINITY, 399},
                 {-0.5, 0}, {-1e20, 0}, {-INFINITY, 0}, {NAN, 0},   {-NAN, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClampedPixel(c.value, 399), c.pixel) << c.value;
    }
}

}  // namespace
