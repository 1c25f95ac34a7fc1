#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "allocation_outcome.h"
#include "engine/phase_a/stop_detector.h"
#include "engine/tracker/vehicle_tracker.h"
#include "failing_heap.h"
#include "orvex64.h"
#include "sample_scene.h"

namespace {

// The heap allocations a call makes: the fewest that let it succeed. -1, reported as a failure,
// for a call that fails with all of them granted.
template <typename Call>
long AllocationsOf(Call call) {
    for (long successes = 0;; ++successes) {
        FailAllocationAfter(successes);
        const bool done = call();
        StopFailingAllocations();
        if (done) {
            EXPECT_TRUE(GotEveryAllocation()) << "with " << successes << " allocations granted";
            return successes;
        }
        const testing::AssertionResult outOfMemory = FailedForWantOfMemory();
        EXPECT_TRUE(outOfMemory) << "with " << successes << " allocations granted";
        if (!outOfMemory) {
            return -1;
        }
    }
}

// Each allocation of a creation fails in turn, with every later one or alone: every failure
// answers "failed", holds nothing and uses no handle.
TEST(EngineOutOfMemory, CreateAnswersFailedAndTheRegistryStaysConsistent) {
    int32_t before = 0, after = 0;
    ASSERT_EQ(ORVEX_Create(&before), ORVEX_OK);
    for (const Refusal refusal : kRefusals) {
        for (long failing = 0;; ++failing) {
            const RefusedAllocation refused{refusal, failing};
            const long live = LiveHeapBlocks();
            int32_t failed = -7;
            RefuseAllocation(refusal, failing);
            const int32_t code = ORVEX_Create(&failed);
            StopFailingAllocations();
            if (code == ORVEX_OK) {
                EXPECT_TRUE(GotEveryAllocation()) << "with " << refused;
                EXPECT_EQ(ORVEX_Destroy(failed), ORVEX_OK);
                break;
            }
            ASSERT_TRUE(FailedForWantOfMemory()) << "with " << refused;
            ASSERT_EQ(code, ORVEX_ERR_FAILED);
            EXPECT_EQ(failed, -7);
            ASSERT_EQ(LiveHeapBlocks(), live) << "kept after " << refused;
        }
    }
    ASSERT_EQ(ORVEX_Create(&after), ORVEX_OK);
    // One creation succeeded for each way of refusing; the failed ones used no handle.
    EXPECT_EQ(after, before + 1 + static_cast<int32_t>(std::size(kRefusals)));
    EXPECT_EQ(ORVEX_Destroy(before), ORVEX_OK);
    EXPECT_EQ(ORVEX_Destroy(after), ORVEX_OK);
}

// Each allocation of an initialisation fails in turn, with every later one or alone: every
// failure answers "failed", leaves the instance not initialised and holding nothing, and the
// next try works.
TEST(EngineOutOfMemory, InitFailsCleanlyAtEveryAllocation) {
    int32_t handle = 0;
    ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK);
    const ORVEX_InitParams params = SampleInitParams(1);
    std::vector<uint8_t> frame(640 * 480, 90);
    ORVEX_LaneResult out[6];
    for (const Refusal refusal : kRefusals) {
        ASSERT_EQ(ORVEX_Release(handle), ORVEX_OK);
        for (long failing = 0;; ++failing) {
            const RefusedAllocation refused{refusal, failing};
            const long live = LiveHeapBlocks();
            RefuseAllocation(refusal, failing);
            const int32_t code = ORVEX_Init(handle, &params);
            StopFailingAllocations();
            if (code == ORVEX_OK) {
                EXPECT_TRUE(GotEveryAllocation()) << "with " << refused;
                break;
            }
            ASSERT_TRUE(FailedForWantOfMemory()) << "with " << refused;
            ASSERT_EQ(code, ORVEX_ERR_FAILED);
            ASSERT_EQ(LiveHeapBlocks(), live) << "kept after " << refused;
            EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_ERR_NOT_INITIALISED);
        }
        EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_OK);
    }
    EXPECT_EQ(ORVEX_Destroy(handle), ORVEX_OK);
}

}  // namespace

namespace {

// The vehicle tracker is built after every stage but the stop detector and the lane reporter,
// which allocates nothing: its allocations are those just before the stop detector's.
TEST(EngineOutOfMemory, InitFailsCleanlyAtEachOfTheTrackersAllocations) {
    const ORVEX_InitParams params = SampleInitParams(2);
    const uint32_t directions[6] = {};
    const int32_t shares[6] = {50, 50};
    C_VehicleTracker tracker;
    const long trackerAllocations = AllocationsOf([&] {
        return tracker.Init({64, 24, 2, directions, 128, 192, shares});
    });
    tracker.Free();
    C_StopDetector stopDetector;
    const long stopAllocations = AllocationsOf([&] { return stopDetector.Init(64, 96); });
    stopDetector.Free();
    ASSERT_GE(trackerAllocations, 3);
    ASSERT_GE(stopAllocations, 1);

    int32_t handle = 0;
    ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK);
    const long initAllocations =
        AllocationsOf([&] { return ORVEX_Init(handle, &params) == ORVEX_OK; });
    ASSERT_GE(initAllocations, 1) << "initialisation never succeeded";
    ASSERT_EQ(ORVEX_Release(handle), ORVEX_OK);
    const long firstOfTracker = initAllocations - stopAllocations - trackerAllocations;
    ASSERT_GT(firstOfTracker, 0);

    std::vector<uint8_t> frame(640 * 480, 90);
    ORVEX_LaneResult out[6];
    for (const Refusal refusal : kRefusals) {
        for (long failing = firstOfTracker; failing < firstOfTracker + trackerAllocations;
             ++failing) {
            const RefusedAllocation refused{refusal, failing};
            const long live = LiveHeapBlocks();
            RefuseAllocation(refusal, failing);
            const int32_t code = ORVEX_Init(handle, &params);
            StopFailingAllocations();
            ASSERT_EQ(code, ORVEX_ERR_FAILED) << "with " << refused;
            ASSERT_EQ(LiveHeapBlocks(), live) << "kept after " << refused;
            EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_ERR_NOT_INITIALISED);
        }
    }
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_OK);
    EXPECT_EQ(ORVEX_Destroy(handle), ORVEX_OK);
}

}  // namespace
