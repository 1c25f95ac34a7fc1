// A rendered scene's affixment puts the engine's monitored stretch where the renderer says it
// is, so that the ground truth (taken at the stretch's middle) speaks of what the engine sees.
#include <gtest/gtest.h>

#include <cmath>

#include "rendered_clip.h"
#include "testing/render/road_geometry.h"

namespace {

using end_to_end::EngineHandle;

struct Case {
    int lanes, width, height;
};

class ZonePlacement : public ::testing::TestWithParam<Case> {};

TEST_P(ZonePlacement, PlaneCornersAndLaneBordersLieOnTheRenderedRoad) {
    const Case c = GetParam();
    road_render::SceneConfig config = end_to_end::SmallScene(c.lanes, c.width, c.height);
    road_render::RoadGeometry road;
    ASSERT_EQ(road_render::BuildRoadGeometry(config, road), "");

    ORVEX_InitParams params{};
    params.frameWidth = c.width;
    params.frameHeight = c.height;
    params.frameRate = 25;
    params.scene = road.scene;
    EngineHandle engine;
    ASSERT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_OK);

    const int planeWidth = 64 * c.lanes;
    for (int row : {191, 96, 0}) {
        for (int column = 0; column <= planeWidth; column += 64) {
            const ORVEX_Point plane{static_cast<int16_t>(column), static_cast<int16_t>(row)};
            ORVEX_Point picture{};
            ASSERT_EQ(ORVEX_PrjToScreen(engine.get(), &plane, &picture), ORVEX_OK);
            const double x = road.left + column * (road.right - road.left) / planeWidth;
            const double y = road.zoneStart + (191 - row) / 8.0;
            double u, v;
            ASSERT_TRUE(road.camera.Project({x, y, 0}, u, v));
            // Whole-pixel reference points and edges, and the rounded answer, cost a pixel or two.
            const double tolerance = 1.5 + 0.004 * c.width;
            EXPECT_NEAR(picture.x, u, tolerance) << "plane (" << column << ", " << row << ")";
            EXPECT_NEAR(picture.y, v, tolerance) << "plane (" << column << ", " << row << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LanesAndSizes, ZonePlacement,
                         ::testing::Values(Case{1, 320, 240}, Case{2, 320, 240}, Case{3, 640, 480},
                                           Case{4, 640, 480}, Case{5, 1280, 720},
                                           Case{6, 1920, 1080}, Case{3, 1920, 1080},
                                           Case{6, 320, 240}));

}  // namespace
