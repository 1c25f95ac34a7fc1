// How a call on the failing heap must have ended, given what the heap refused it: checks for the
// loops that grant a call one more allocation each time until it succeeds.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "failing_heap.h"

// How the loops fail the n-th allocation of a call: with every one after it, as when memory runs
// out, or alone, as when one block does not fit. The second shows a call that notices only some
// of its refused allocations, or cleans up only those before the refused one.
enum class Refusal { kFromTheNthOn, kOnlyTheNth };
inline constexpr Refusal kRefusals[] = {Refusal::kFromTheNthOn, Refusal::kOnlyTheNth};

// Grants the call the first n allocations and refuses the next as `refusal` says.
inline void RefuseAllocation(Refusal refusal, long n) {
    if (refusal == Refusal::kFromTheNthOn) {
        FailAllocationAfter(n);
    } else {
        FailOnlyAllocation(n);
    }
}

// Names allocation n failing as `refusal` says, for the loops' messages.
struct RefusedAllocation {
    Refusal refusal;
    long n;
};
inline std::ostream& operator<<(std::ostream& out, RefusedAllocation failing) {
    return failing.refusal == Refusal::kFromTheNthOn
               ? out << "allocation " << failing.n << " and every later one failing"
               : out << "only allocation " << failing.n << " failing";
}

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
