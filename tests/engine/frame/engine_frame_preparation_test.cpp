// The engine runs the frame preparation in phase A only, on a frame it never writes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "sample_scene.h"

namespace {

TEST(EngineFramePreparation, PhaseAPreparesTheFramePhaseBLeavesItAlone) {
    const ORVEX_InitParams params = SampleInitParams(2);
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(calibration, 640, 480, 25));

    const std::vector<uint8_t> frame(640 * 480, 255);
    const std::vector<uint8_t> untouched = frame;
    ORVEX_LaneResult out[6];
    engine.ProcessFrame(frame.data(), out);  // phase A
    EXPECT_EQ(frame, untouched);
    const PrjImageSet afterA = engine.PrjImages();
    ASSERT_NE(afterA.prj, nullptr);
    EXPECT_EQ(afterA.prj[100 * 128 + 64], 127);  // the middle of the road

    engine.ProcessFrame(frame.data(), out);  // phase B
    EXPECT_EQ(engine.PrjImages().mag, afterA.mag);
    engine.ProcessFrame(frame.data(), out);  // phase A of the next analysed frame
    EXPECT_EQ(engine.PrjImages().magPrev, afterA.mag);
    EXPECT_EQ(engine.PhaseACount(), 2u);

    engine.Release();
    EXPECT_EQ(engine.SceneGeometry().leanTable, nullptr);
}

}  // namespace
