// Checks a stage's initialisation against a failure at each of its heap allocations in turn.
#pragma once

#include <gtest/gtest.h>

#include "allocation_outcome.h"
#include "failing_heap.h"

// Runs init on a fresh stage with allocation n refused as `refusal` says, for n = 0, 1, ... until
// init succeeds with nothing refused. Each failure must come from the refused allocation, report
// false and keep nothing, and a second init must then work. The success must hold all the stage
// owns, as holdsAll(const Stage&) tells from what the stage shows, must have had none of its
// allocations refused, and must give everything back on Free. The stage must make at least
// minimumAllocations heap allocations. False once it has reported a fault.
template <typename Stage, typename Init, typename HoldsAll>
bool FailEachAllocationInTurn(Refusal refusal, Init& init, HoldsAll& holdsAll,
                              long minimumAllocations) {
    long failing = 0;
    for (;; ++failing) {
        const RefusedAllocation refused{refusal, failing};
        Stage stage;
        const long live = LiveHeapBlocks();
        RefuseAllocation(refusal, failing);
        const bool built = init(stage);
        StopFailingAllocations();
        if (built) {
            const bool holdsEverything = holdsAll(stage);
            stage.Free();
            // Counted before any report, whose text takes heap blocks of its own.
            const bool givenBack = LiveHeapBlocks() == live;
            EXPECT_TRUE(givenBack) << "kept after Free";
            // A missing block the stage shows is named as such; one it keeps out of sight still
            // shows as the allocation that was refused.
            if (!holdsEverything) {
                ADD_FAILURE() << "init reported success without holding all it owns, " << refused;
                return false;
            }
            const testing::AssertionResult gotEvery = GotEveryAllocation();
            EXPECT_TRUE(gotEvery) << "init with " << refused;
            if (!givenBack || !gotEvery) {
                return false;
            }
            break;
        }
        const bool keptNothing = LiveHeapBlocks() == live;
        const testing::AssertionResult outOfMemory = FailedForWantOfMemory();
        const bool builtAgain = outOfMemory && keptNothing && init(stage);
        if (!builtAgain) {
            // Fatal, in the caller's eyes too: a further n would only repeat the fault.
            [&] {
                ASSERT_TRUE(outOfMemory) << "init with " << refused;
                ASSERT_TRUE(keptNothing) << "kept after " << refused;
                FAIL() << "init failed again after " << refused;
            }();
            return false;
        }
    }
    EXPECT_GE(failing, minimumAllocations);
    return failing >= minimumAllocations;
}

// The check above, first with each allocation failing together with every later one, then with
// each failing alone. A stage found faulty the first way is not tried the second, so that its
// fault is reported once.
template <typename Stage, typename Init, typename HoldsAll>
void FailEachAllocationInTurn(Init init, HoldsAll holdsAll, long minimumAllocations = 1) {
    for (const Refusal refusal : kRefusals) {
        if (!FailEachAllocationInTurn<Stage>(refusal, init, holdsAll, minimumAllocations)) {
            return;
        }
    }
}
