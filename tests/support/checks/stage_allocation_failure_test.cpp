// The check of a stage's initialisation against each failing allocation reports the stages that
// hide a failure: a success that lacks a block, whether the stage shows it or not, an init that
// fails with nothing refused, and, with a single allocation refused, a stage that notices or
// cleans up only some of its refused allocations.
#include "stage_allocation_failure.h"

#include <gtest/gtest-spi.h>

#include <memory>
#include <new>

namespace {

// How a stage of three arrays checks them in its init.
enum class Check {
    kEvery,
    // Success however the last allocation went, as a stage would that forgot to check it.
    kAllButLast,
    // The first two only when both are missing, as when their checks are joined by "and" in place
    // of "or": a refusal that takes every later allocation with it still shows in the last.
    kFirstTwoJoined,
    // Every array, but a failure gives back only the arrays before the first missing one, as a
    // clean-up would that stops there: nothing is kept when every later allocation fails too.
    kEveryButCleanUpToTheFirstMissing,
};

struct ThreeArrays {
    bool Init(Check check) {
        Free();
        for (auto& array : arrays) {
            array.reset(new (std::nothrow) int[8]);
        }
        bool built = arrays[0] && arrays[1] && arrays[2];
        if (check == Check::kAllButLast) {
            built = arrays[0] && arrays[1];
        } else if (check == Check::kFirstTwoJoined) {
            built = (arrays[0] || arrays[1]) && arrays[2];
        }
        if (built) {
            return true;
        }
        if (check == Check::kEveryButCleanUpToTheFirstMissing) {
            for (auto& array : arrays) {
                if (!array) {
                    break;
                }
                array.reset();
            }
        } else {
            Free();
        }
        return false;
    }
    void Free() {
        for (auto& array : arrays) {
            array.reset();
        }
    }

    std::unique_ptr<int[]> arrays[3];
};

bool HoldsAll(const ThreeArrays& stage) {
    return stage.arrays[0] && stage.arrays[1] && stage.arrays[2];
}

// What a stage that publishes only its first two arrays shows of itself.
bool HoldsWhatItShows(const ThreeArrays& stage) {
    return stage.arrays[0] && stage.arrays[1];
}

bool CheckingInit(ThreeArrays& stage) {
    return stage.Init(Check::kEvery);
}

bool ForgetfulInit(ThreeArrays& stage) {
    return stage.Init(Check::kAllButLast);
}

TEST(FailEachAllocationInTurn, PassesAStageThatChecksEveryAllocation) {
    FailEachAllocationInTurn<ThreeArrays>(CheckingInit, HoldsAll, 3);
}

TEST(FailEachAllocationInTurn, ReportsASuccessWithoutTheLastAllocation) {
    EXPECT_NONFATAL_FAILURE(
        FailEachAllocationInTurn<ThreeArrays>(ForgetfulInit, HoldsAll),
        "without holding all it owns, allocation 2 and every later one failing");
}

TEST(FailEachAllocationInTurn, ReportsAnIgnoredFailureTheStageDoesNotShow) {
    EXPECT_NONFATAL_FAILURE(FailEachAllocationInTurn<ThreeArrays>(ForgetfulInit, HoldsWhatItShows),
                            "1 of its allocations were refused");
}

// Both faults pass while each refusal takes every later allocation with it.
TEST(FailEachAllocationInTurn, ReportsASuccessWithOneOfTwoJoinedChecksFailingAlone) {
    EXPECT_NONFATAL_FAILURE(
        FailEachAllocationInTurn<ThreeArrays>(
            [](ThreeArrays& stage) { return stage.Init(Check::kFirstTwoJoined); }, HoldsAll),
        "without holding all it owns, only allocation 0 failing");
}

TEST(FailEachAllocationInTurn, ReportsAFailureThatKeepsTheArraysAfterTheRefusedOne) {
    EXPECT_FATAL_FAILURE(
        FailEachAllocationInTurn<ThreeArrays>(
            [](ThreeArrays& stage) { return stage.Init(Check::kEveryButCleanUpToTheFirstMissing); },
            HoldsAll),
        "kept after only allocation 0 failing");
}

// Without the check, an init that fails on every fresh stage would be tried with ever more
// allocations granted, for ever.
struct NeverBuilt {
    bool Init() { return false; }
    void Free() {}
};

TEST(FailEachAllocationInTurn, StopsAtAnInitThatFailsWithNothingRefused) {
    EXPECT_FATAL_FAILURE(
        FailEachAllocationInTurn<NeverBuilt>([](NeverBuilt& stage) { return stage.Init(); },
                                             [](const NeverBuilt&) { return true; }),
        "it failed with every allocation it asked for granted");
}

}  // namespace
