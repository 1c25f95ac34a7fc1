// Checks a stage's initialisation against a failure at each of its heap allocations in turn.
#pragma once

#include <gtest/gtest.h>

#include "failing_heap.h"

// Runs init on a fresh stage with allocation n failing, for n = 0, 1, ... until init succeeds.
// Each failure must report false and keep nothing, and a second init must then work; the stage
// that finally succeeds must give everything back on Free. The stage must make at least
// minimumAllocations heap allocations.
template <typename Stage, typename Init>
void FailEachAllocationInTurn(Init init, long minimumAllocations = 1) {
    long failing = 0;
    for (;; ++failing) {
        Stage stage;
        const long live = LiveHeapBlocks();
        FailAllocationAfter(failing);
        const bool built = init(stage);
        StopFailingAllocations();
        if (built) {
            stage.Free();
            EXPECT_EQ(LiveHeapBlocks(), live) << "kept after Free";
            break;
        }
        ASSERT_EQ(LiveHeapBlocks(), live) << "kept after failing allocation " << failing;
        ASSERT_TRUE(init(stage)) << "after failing allocation " << failing;
    }
    EXPECT_GE(failing, minimumAllocations);
}
