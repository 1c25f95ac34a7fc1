#include <gtest/gtest.h>

#include <vector>

#include "failing_heap.h"
#include "orvex64.h"
#include "sample_scene.h"

namespace {

TEST(EngineOutOfMemory, CreateAnswersFailedAndTheRegistryStaysConsistent) {
    int32_t before = 0, after = 0, failed = -7;
    ASSERT_EQ(ORVEX_Create(&before), ORVEX_OK);
    FailAllocationAfter(0);
    EXPECT_EQ(ORVEX_Create(&failed), ORVEX_ERR_FAILED);
    StopFailingAllocations();
    EXPECT_EQ(failed, -7);
    ASSERT_EQ(ORVEX_Create(&after), ORVEX_OK);
    EXPECT_EQ(after, before + 1);  // the failed creation used no handle
    EXPECT_EQ(ORVEX_Destroy(before), ORVEX_OK);
    EXPECT_EQ(ORVEX_Destroy(after), ORVEX_OK);
}

// Each allocation of an initialisation fails in turn: every failure answers "failed",
// leaves the instance not initialised and holding nothing, and the next try works.
TEST(EngineOutOfMemory, InitFailsCleanlyAtEveryAllocation) {
    int32_t handle = 0;
    ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK);
    const ORVEX_InitParams params = SampleInitParams(3);
    std::vector<uint8_t> frame(640 * 480, 90);
    ORVEX_LaneResult out[6];
    for (long successes = 0;; ++successes) {
        ASSERT_LT(successes, 100000) << "initialisation never succeeded";
        FailAllocationAfter(successes);
        const int32_t code = ORVEX_Init(handle, &params);
        StopFailingAllocations();
        if (code == ORVEX_OK) {
            break;
        }
        ASSERT_EQ(code, ORVEX_ERR_FAILED);
        EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_ERR_NOT_INITIALISED);
    }
    EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), ORVEX_OK);
    EXPECT_EQ(ORVEX_Destroy(handle), ORVEX_OK);
}

}  // namespace
