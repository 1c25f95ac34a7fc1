// How a call on the failing heap must have ended, given what the heap refused it: checks for the
// loops that grant a call one more allocation each time until it succeeds.
#pragma once

#include <gtest/gtest.h>

#include "failing_heap.h"

// For a call that failed: the heap refused it an allocation. One that fails with every allocation
// it asked for granted fails however many the heap grants, so this is what ends a loop that grants
// one more each time, at the latest once it grants all the allocations the call makes.
inline testing::AssertionResult FailedForWantOfMemory() {
    if (RefusedAllocations() > 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "it failed with every allocation it asked for granted, so no number of "
              "allocations lets it succeed";
}

// For a call that succeeded: the heap refused it nothing, so it ignored no failed allocation.
inline testing::AssertionResult GotEveryAllocation() {
    if (RefusedAllocations() == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "it succeeded although " << RefusedAllocations()
                                       << " of its allocations were refused";
}
