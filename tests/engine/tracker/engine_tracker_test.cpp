// The tracker and the lane reporter inside the engine instance: when the tracker starts, what a
// build gives it, and its initialisation when memory runs out.
#include <gtest/gtest.h>

#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "estimator_buffers.h"
#include "sample_scene.h"
#include "stage_allocation_failure.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int kFirstReadyCall = 256;

EngineCalibration SampleCalibration(uint32_t lanes) {
    EngineCalibration calibration;
    EXPECT_EQ(BuildCalibration(SampleInitParamsForFrame(lanes, kWidth, kHeight), calibration),
              ORVEX_OK);
    return calibration;
}

// Runs calls up to `lastCall` (counted from 1 after the build) and checks the tracker's count of
// ready calls after each.
void ExpectReadyFromCall256(C_Engine& engine, int lastCall) {
    const std::vector<uint8_t> frame(size_t{kWidth} * kHeight, 90);
    ORVEX_LaneResult out[6];
    for (int call = 1; call <= lastCall; ++call) {
        engine.ProcessFrame(frame.data(), out);
        EXPECT_EQ(engine.Tracker().readyCalls, call < kFirstReadyCall ? 0u : 1u) << call;
        if (call % 2 == 0) {
            EXPECT_EQ(engine.Tracker().input->ready, call < kFirstReadyCall ? 0 : 1) << call;
        }
    }
}

TEST(EngineTracker, ReadyFirstInCall256AndAgainAfterANewBuild) {
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(SampleCalibration(2), kWidth, kHeight, 25));
    ExpectReadyFromCall256(engine, kFirstReadyCall);
    ASSERT_TRUE(engine.Rebuild(SampleCalibration(3), kWidth, kHeight, 25));
    EXPECT_EQ(engine.Tracker().readyCalls, 0u);
    EXPECT_EQ(engine.Tracker().laneCount, 3);
    ExpectReadyFromCall256(engine, kFirstReadyCall);
}

// The build hands the tracker the lane layout of the calibration, and the test hook survives it.
TEST(EngineTracker, BuildGivesTheTrackerTheLanes) {
    EngineCalibration calibration = SampleCalibration(3);
    calibration.directions[0] = 1;
    calibration.directions[1] = 0;
    calibration.directions[2] = 1;
    calibration.shares[0] = 50;
    calibration.shares[1] = 30;
    calibration.shares[2] = 20;
    C_Engine engine;
    engine.SetTakenNodeFill(TakenNodeFill::kPoison);
    ASSERT_TRUE(engine.Rebuild(calibration, kWidth, kHeight, 25));
    const C_VehicleTracker& tracker = engine.Tracker();
    EXPECT_EQ(tracker.gridWidth, 96);
    EXPECT_EQ(tracker.planeWidth, 192);
    EXPECT_EQ(tracker.bandCount, 24);
    EXPECT_EQ(tracker.laneDirection[0], 1u);
    EXPECT_EQ(tracker.laneDirection[1], 0u);
    EXPECT_EQ(tracker.laneRight[0], 47);
    EXPECT_EQ(tracker.laneRight[1], 75);
    EXPECT_EQ(tracker.laneRight[2], 94);
    EXPECT_EQ(tracker.takenNodeFill, TakenNodeFill::kPoison);
}

TEST(StageAllocationFailure, VehicleTracker) {
    const uint32_t directions[6] = {1, 0, 1, 0, 1, 0};
    const int32_t shares[6] = {33, 33, 34};
    FailEachAllocationInTurn<C_VehicleTracker>(
        [&](C_VehicleTracker& tracker) {
            return tracker.Init({96, 24, 3, directions, 192, 192, shares});
        },
        [](const C_VehicleTracker& tracker) { return HoldsBuffers(tracker.estimator); }, 3);
}

}  // namespace
