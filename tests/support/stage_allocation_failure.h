// Checks a stage's initialisation against a failure at each of its heap allocations in turn.
#pragma once

#include <gtest/gtest.h>

#include "allocation_outcome.h"
#include "failing_heap.h"

// Runs init on a fresh stage with allocation n failing, for n = 0, 1, ... until init succeeds.
// Each failure must come from the failing allocation, report false and keep nothing, and a second
// init must then work. The success must hold all the stage owns, as holdsAll(const Stage&) tells
// from what the stage shows, must have had none of its allocations refused, and must give
// everything back on Free. The stage must make at least minimumAllocations heap allocations.
template <typename Stage, typename Init, typename HoldsAll>
void FailEachAllocationInTurn(Init init, HoldsAll holdsAll, long minimumAllocations = 1) {
    long failing = 0;
    for (;; ++failing) {
        Stage stage;
        const long live = LiveHeapBlocks();
        FailAllocationAfter(failing);
        const bool built = init(stage);
        StopFailingAllocations();
        if (built) {
            const bool holdsEverything = holdsAll(stage);
            stage.Free();
            // Counted before any report, whose text takes heap blocks of its own.
            EXPECT_EQ(LiveHeapBlocks(), live) << "kept after Free";
            // A missing block the stage shows is named as such; one it keeps out of sight still
            // shows as the allocation that was refused.
            if (!holdsEverything) {
                ADD_FAILURE() << "init reported success without holding all it owns, allocation "
                              << failing << " failing";
            } else {
                EXPECT_TRUE(GotEveryAllocation())
                    << "init with allocation " << failing << " failing";
            }
            break;
        }
        ASSERT_TRUE(FailedForWantOfMemory()) << "init with allocation " << failing << " failing";
        ASSERT_EQ(LiveHeapBlocks(), live) << "kept after failing allocation " << failing;
        ASSERT_TRUE(init(stage)) << "after failing allocation " << failing;
    }
    EXPECT_GE(failing, minimumAllocations);
}
