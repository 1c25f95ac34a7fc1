/*
 * Drives C_Engine directly through rebuilds, releases and frame calls. Frame calls alternate
 * between phase A and phase B, and only phase A adds to PhaseACount. A rebuild restarts that cycle
 * at phase A, and an engine that was released can be rebuilt.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "sample_scene.h"

namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void;
// a failed build is reported and the calibration is still returned.
EngineCalibration SampleCalibration(uint32_t lanes) {
    EngineCalibration calibration;
    EXPECT_EQ(BuildCalibration(SampleInitParams(lanes), calibration), ORVEX_OK);
    return calibration;
}

TEST(EngineCycle, PhasesAlternateAndOnlyPhaseACountsFrames) {
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(SampleCalibration(2), 640, 480, 25));
    std::vector<uint8_t> frame(640 * 480, 50);
    ORVEX_LaneResult out[6];
    for (uint32_t call = 1; call <= 7; ++call) {
        engine.ProcessFrame(frame.data(), out);
        // (call + 1) / 2 gives 1, 1, 2, 2, 3, 3, 4 for calls 1 to 7, so phase A is the first call
        // and every second one after it.
        EXPECT_EQ(engine.PhaseACount(), (call + 1) / 2) << call;
    }
    // A rebuild in the middle of a cycle restarts with phase A and clears the count.
    ASSERT_TRUE(engine.Rebuild(SampleCalibration(3), 640, 480, 25));
    EXPECT_EQ(engine.PhaseACount(), 0u);
    engine.ProcessFrame(frame.data(), out);
    EXPECT_EQ(engine.PhaseACount(), 1u);
    // The second call after the rebuild is phase B, so the count stays at 1.
    engine.ProcessFrame(frame.data(), out);
    EXPECT_EQ(engine.PhaseACount(), 1u);
}

TEST(EngineCycle, ReleaseIsIdempotentAndRebuildRestoresService) {
    C_Engine engine;
    EXPECT_FALSE(engine.IsInitialised());
    // Release on an engine that was never built must be harmless.
    engine.Release();
    ASSERT_TRUE(engine.Rebuild(SampleCalibration(1), 640, 480, 25));
    EXPECT_TRUE(engine.IsInitialised());
    engine.Release();
    engine.Release();
    EXPECT_FALSE(engine.IsInitialised());
    EXPECT_TRUE(engine.Rebuild(SampleCalibration(6), 640, 480, 25));
}

}  // namespace
