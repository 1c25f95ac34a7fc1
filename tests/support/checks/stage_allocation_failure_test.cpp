// The check of a stage's initialisation against each failing allocation reports the stages that
// hide a failure: a success that lacks a block, whether the stage shows it or not, and an init
// that fails with nothing refused.
#include "stage_allocation_failure.h"

#include <gtest/gtest-spi.h>

#include <memory>
#include <new>

namespace {

// A stage of three arrays whose init, unless told to check all three, reports success however
// its last allocation went, as a stage would that forgot to check it.
struct ThreeArrays {
    bool Init(bool checkLast) {
        Free();
        for (auto& array : arrays) {
            array.reset(new (std::nothrow) int[8]);
        }
        const bool built = arrays[0] && arrays[1] && (arrays[2] || !checkLast);
        if (!built) {
            Free();
        }
        return built;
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
    return stage.Init(true);
}

bool ForgetfulInit(ThreeArrays& stage) {
    return stage.Init(false);
}

TEST(FailEachAllocationInTurn, PassesAStageThatChecksEveryAllocation) {
    FailEachAllocationInTurn<ThreeArrays>(CheckingInit, HoldsAll, 3);
}

TEST(FailEachAllocationInTurn, ReportsASuccessWithoutTheLastAllocation) {
    EXPECT_NONFATAL_FAILURE(FailEachAllocationInTurn<ThreeArrays>(ForgetfulInit, HoldsAll),
                            "without holding all it owns, allocation 2 failing");
}

TEST(FailEachAllocationInTurn, ReportsAnIgnoredFailureTheStageDoesNotShow) {
    EXPECT_NONFATAL_FAILURE(FailEachAllocationInTurn<ThreeArrays>(ForgetfulInit, HoldsWhatItShows),
                            "1 of its allocations were refused");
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
