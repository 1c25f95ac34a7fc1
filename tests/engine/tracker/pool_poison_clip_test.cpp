// Nodes taken from the tracker's pools are not cleared: a creator that read a field it never set
// would report what an earlier target left there. On a rendered clip that uses all three pools
// the lane records are the same whether taken nodes come blank or filled with a poison pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace {

// Three lanes, one towards the camera and two away, with random traffic of every kind, the
// vehicles with body detail so that most of them become targets.
road_render::SceneConfig BusyRoad() {
    road_render::SceneConfig c;
    c.width = 640;
    c.height = 480;
    c.duration = 40;
    c.lanes = 3;
    c.directions = {1, 0, 0};
    c.meanGap = 2.5;
    c.minSpeed = 30;
    c.maxSpeed = 120;
    c.seed = 31;
    c.bodyDetail = true;
    return c;
}

TEST(PoolPoisonClip, LaneRecordsDoNotDependOnWhatTakenNodesHeld) {
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(BusyRoad(), error);
    ASSERT_TRUE(renderer) << error;
    const road_render::SceneConfig& c = renderer->Config();
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    EngineCalibration calibration{};
    ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
    C_Engine blank, poisoned;
    poisoned.SetTakenNodeFill(TakenNodeFill::kPoison);
    ASSERT_TRUE(blank.Rebuild(calibration, c.width, c.height, c.fps));
    ASSERT_TRUE(poisoned.Rebuild(calibration, c.width, c.height, c.fps));

    std::vector<uint8_t> frame(renderer->FrameBytes()), copy(frame.size());
    int vehicles = 0;
    int32_t mostEarly = 0;
    int32_t mostRegions = 0;
    for (int call = 0; call < renderer->FrameCount(); ++call) {
        renderer->Render(call, frame.data());
        copy = frame;  // phase A writes into the frame
        ORVEX_LaneResult a[6], b[6];
        blank.ProcessFrame(frame.data(), a);
        poisoned.ProcessFrame(copy.data(), b);
        mostEarly = std::max(mostEarly, poisoned.Tracker().earlyTargets.Count());
        mostRegions = std::max(mostRegions, poisoned.Tracker().shadows.Count());
        for (int lane = 0; lane < c.lanes; ++lane) {
            ASSERT_EQ(std::memcmp(&a[lane], &b[lane], sizeof a[lane]), 0)
                << "call " << call << " lane " << lane;
            vehicles += a[lane].speed != 0 ? 1 : 0;
        }
    }
    EXPECT_GE(vehicles, 20) << "the clip gives the tracker work";
    EXPECT_GE(mostEarly, 1) << "and the early list";
    EXPECT_GE(mostRegions, 2) << "and the shadow list";
}

}  // namespace
