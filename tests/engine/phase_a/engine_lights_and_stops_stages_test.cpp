// The engine publishes the light pairs and stop boxes of each phase A and drops them on release.
#include <gtest/gtest.h>

#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "sample_scene.h"

namespace {

TEST(EngineLightsAndStops, PublishedByPhaseAAndDroppedOnRelease) {
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(SampleInitParams(3), calibration), ORVEX_OK);
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(calibration, 640, 480, 25));
    EXPECT_EQ(engine.Stops(), nullptr);

    const std::vector<uint8_t> frame(640 * 480, 90);
    ORVEX_LaneResult out[6];
    engine.ProcessFrame(frame.data(), out);  // phase A
    const StopBoxList* stops = engine.Stops();
    ASSERT_NE(stops, nullptr);
    EXPECT_EQ(stops->count, 0);
    EXPECT_EQ(engine.Lights().count, 0);
    engine.ProcessFrame(frame.data(), out);  // phase B keeps what phase A left
    EXPECT_EQ(engine.Stops(), stops);

    engine.Release();
    EXPECT_EQ(engine.Stops(), nullptr);
    EXPECT_EQ(engine.Lights().count, 0);
}

}  // namespace
