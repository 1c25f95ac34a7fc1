#include <gtest/gtest.h>

#include <vector>

#include "failing_heap.h"
#include "orvex64.h"
#include "sample_scene.h"

namespace {

// Each allocation of a creation fails in turn: every failure answers "failed", holds nothing
// and uses no handle.
TEST(EngineOutOfMemory, CreateAnswersFailedAndTheRegistryStaysConsistent) {
    int32_t before = 0, after = 0;
    ASSERT_EQ(ORVEX_Create(&before), ORVEX_OK);
    for (long successes = 0;; ++successes) {
        ASSERT_LT(successes, 100000) << "creation never succeeded";
        const long live = LiveHeapBlocks();
        int32_t failed = -7;
        FailAllocationAfter(successes);
        const int32_t code = ORVEX_Create(&failed);
        StopFailingAllocations();
        if (code == ORVEX_OK) {
            EXPECT_EQ(ORVEX_Destroy(failed), ORVEX_OK);
            break;
        }
        ASSERT_EQ(code, ORVEX_ERR_FAILED);
        EXPECT_EQ(failed, -7);
        ASSERT_EQ(LiveHeapBlocks(), live) << "kept after failing allocation " << successes;
    }
    ASSERT_EQ(ORVEX_Create(&after), ORVEX_OK);
    EXPECT_EQ(after, before + 2);  // the failed creations used no handle
    EXPECT_EQ(ORVEX_Destroy(before), ORVEX_OK);
    EXPECT_EQ(ORVEX_Destroy(after), ORVEX_OK);
}

// Each allocation of an initialisation fails in turn: every failure answers "failed",
// leaves the instance not initialised and holding nothing, and the next try works.
TEST(EngineOutOfMemory, InitFailsCleanlyAtEveryAllocation) {
    int32_t handle = 0;
    ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK);
    const ORVEX_InitParams params = SampleInitParams(1);
    std::vector<uint8_t> frame(640 * 480, 90);
    ORVEX_LaneResult out[6];
    for (long successes = 0;; ++successes) {
        ASSERT_LT(successes, 100000) << "initialisation never succeeded";
        const long live = LiveHeapBlocks();
        FailAllocationAfter(successes);
        const int32_t code = ORVEX_Init(handle, &params);
        StopFailingAllocations();
        if (code == ORVEX_OK) {
            break;
        }
        ASSERT_EQ(code, ORVEX_ERR_FAILED);
        ASSERT_EQ(LiveHeapBlocks(), live) << "kept after failing allocation " << successes;
        EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_ERR_NOT_INITIALISED);
    }
    EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_OK);
    EXPECT_EQ(ORVEX_Destroy(handle), ORVEX_OK);
}

}  // namespace
