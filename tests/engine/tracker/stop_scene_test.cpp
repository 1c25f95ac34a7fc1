// The stop presence of a car held at a stop line, reported through the engine instance: one
// reporting call carries the stop box of its lane, mapped into the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"
#include "testing/render/stopping_car_scene.h"

namespace {

using road_render::SceneConfig;

// The picture point of a plane point through B, unrounded.
void MapThroughB(const EngineCalibration& calibration, double c, double r, double& x, double& y) {
    const float* B = calibration.B;
    const double d = double(B[6]) * c + double(B[7]) * r + B[8];
    x = (double(B[0]) * c + double(B[1]) * r + B[2]) / d;
    y = (double(B[3]) * c + double(B[4]) * r + B[5]) / d;
}

TEST(StopScene, OneReportingCallCarriesTheStopBoxOfTheLane) {
    const SceneConfig config = road_render::StoppingCarScene();
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    ASSERT_TRUE(renderer) << error;
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(calibration, config.width, config.height, config.fps));

    std::vector<uint8_t> frame(renderer->FrameBytes());
    ORVEX_LaneResult out[6];
    std::vector<StopBox> boxesOfLastAnalysis;
    int stopReports = 0;
    ORVEX_LaneResult reported{};
    for (int f = 0; f < renderer->FrameCount(); ++f) {
        renderer->Render(f, frame.data());
        engine.ProcessFrame(frame.data(), out);
        if (f % 2 == 0) {
            const StopBoxList* stops = engine.Stops();
            boxesOfLastAnalysis.assign(stops->boxes, stops->boxes + stops->count);
            continue;
        }
        SCOPED_TRACE(::testing::Message() << "call " << f + 1);
        EXPECT_EQ(out[1].speed, 0);
        EXPECT_EQ(out[1].length, 0);
        EXPECT_EQ(out[1].x, 0);
        EXPECT_EQ(out[1].y, 0);
        if (out[0].speed != 0) {
            continue;  // a vehicle of the tracker, not a stop box
        }
        if (stopReports > 0) {
            EXPECT_EQ(out[0].length, 0);
            EXPECT_EQ(out[0].x, reported.x);
            EXPECT_EQ(out[0].y, reported.y);
            continue;
        }
        if (out[0].length == 0) {
            EXPECT_TRUE(boxesOfLastAnalysis.empty());
            continue;
        }
        ++stopReports;
        reported = out[0];
        EXPECT_EQ(out[0].length, 5);  // 40 plane rows, 5 m
        ASSERT_EQ(boxesOfLastAnalysis.size(), 1u);
        const StopBox& box = boxesOfLastAnalysis[0];
        double x = 0;
        double y = 0;
        // The box's centre in whole plane columns and rows, as the lane records place it.
        MapThroughB(calibration, (box.left + box.right) / 2, (box.top + box.bottom) / 2, x, y);
        EXPECT_NEAR(out[0].x, x, 1.0);
        EXPECT_NEAR(out[0].y, y, 1.0);
    }
    EXPECT_EQ(stopReports, 1);
}

}  // namespace
