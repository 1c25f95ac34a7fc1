// Early targets: made from moving runs voted towards the camera in the far entry zone, widened by
// runs that fall on them, moved on through the zone and dropped at their second miss.
#include <gtest/gtest.h>

#include <vector>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

// An early target over [left, right] from band top, as the early list holds it.
VehicleTarget& PlaceEarly(TrackerFixture& f, int32_t top, int32_t left, int32_t right,
                          float shift = 4.0f) {
    VehicleTarget& t = *f.tracker.earlyTargets.Append();
    t.direction = 1;
    t.shift = shift;
    TargetSegment& s = t.segments[0];
    s.top = top;
    s.bottom = top;
    s.left = s.topLeft = s.bottomLeft = left;
    s.right = s.topRight = s.bottomRight = right;
    return t;
}

const VehicleTarget& FirstEarly(TrackerFixture& f) {
    return *f.tracker.earlyTargets.begin();
}

}  // namespace

TEST(EarlyTargets, OnlyRunsVotedTowardsTheCameraInTheFarZoneMakeOne) {
    struct Run {
        int32_t band, start, end, label;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
        int32_t made;
    };
    const Case cases[] = {
        {"labelled 1", {{8, 20, 30, 1}}, 1},
        {"labelled 2", {{8, 20, 30, 2}}, 0},
        {"unlabelled", {{8, 20, 30, 0}}, 0},
        // The labelled run, wider than a lane, is no candidate itself.
        {"unlabelled under a labelled-1 run", {{8, 20, 30, 0}, {8, 50, 55, 0}, {8, 14, 47, 1}}, 1},
        {"first labelled run over it is 2", {{8, 20, 30, 2}, {8, 25, 35, 1}}, 0},
        {"labelled 1 in band 5", {{5, 20, 30, 1}}, 0},
        {"labelled 1 in band 11", {{11, 20, 30, 1}}, 0},
        {"labelled 1 in bands 6 and 10, apart", {{6, 10, 20, 1}, {10, 40, 50, 1}}, 2},
        {"one lane wide", {{8, 10, 42, 1}}, 1},
        {"wider than a lane", {{8, 10, 43, 1}}, 0},
    };
    for (const Case& c : cases) {
        TrackerFixture f;
        for (const Run& r : c.runs) {
            TrackerFixture::AddRun(f.input.moving, r.band, r.start, r.end, r.label);
        }
        f.tracker.StartEarlyTargets();
        EXPECT_EQ(f.tracker.earlyTargets.Count(), c.made) << c.what;
        EXPECT_EQ(f.tracker.targets.Count(), 0) << c.what;
    }
}

TEST(EarlyTargets, RunOnAnEarlyTargetWidensItWhenItSharesTwoColumnsElseMakesAnother) {
    struct Case {
        const char* what;
        int32_t start, end;
        int32_t count;
        int32_t left, right;  // of the existing target afterwards
    };
    const Case cases[] = {
        {"one column shared", 30, 40, 2, 20, 30},
        {"two columns shared", 29, 40, 1, 20, 40},
        {"two columns shared on the left", 12, 21, 1, 12, 30},
        {"one-column run inside", 25, 25, 1, 20, 30},
        {"one-column run touching the end", 30, 30, 1, 20, 30},
        {"one column apart", 32, 40, 2, 20, 30},
    };
    for (const Case& c : cases) {
        TrackerFixture f;
        PlaceEarly(f, 8, 20, 30);
        TrackerFixture::AddRun(f.input.moving, 9, c.start, c.end, 1);
        f.tracker.StartEarlyTargets();
        EXPECT_EQ(f.tracker.earlyTargets.Count(), c.count) << c.what;
        EXPECT_EQ(FirstEarly(f).segments[0].left, c.left) << c.what;
        EXPECT_EQ(FirstEarly(f).segments[0].right, c.right) << c.what;
    }
}

TEST(EarlyTargets, UnheldTargetMovesOneBandPerCallAndDiesAtItsSecondMissHoweverLate) {
    TrackerFixture f;
    const VehicleTarget& t = PlaceEarly(f, 8, 20, 30, 7.9f);
    f.tracker.UpdateEarlyTargets();
    EXPECT_EQ(t.segments[0].top, 9);
    f.tracker.UpdateEarlyTargets();
    EXPECT_EQ(t.segments[0].top, 10);
    EXPECT_EQ(t.missCount, 0);

    // Past band 10 it may not go: a miss, and it stays.
    f.tracker.UpdateEarlyTargets();
    ASSERT_EQ(f.tracker.earlyTargets.Count(), 1);
    EXPECT_EQ(t.segments[0].top, 10);
    EXPECT_EQ(t.missCount, 1);

    // Held by a moving run for a long time: no miss, and the first one is not forgiven.
    TrackerFixture::AddRun(f.input.moving, 10, 22, 28);
    for (int call = 0; call < 50; ++call) {
        f.tracker.UpdateEarlyTargets();
    }
    ASSERT_EQ(f.tracker.earlyTargets.Count(), 1);
    EXPECT_EQ(t.missCount, 1);

    f.input.moving.ClearCounts();
    f.tracker.UpdateEarlyTargets();
    EXPECT_EQ(f.tracker.earlyTargets.Count(), 0);
}

TEST(EarlyTargets, UnheldTargetMovesByItsShiftInBandsAtLeastOne) {
    struct Case {
        float shift;
        int32_t top;  // from band 6, one call
    };
    for (const Case c : {Case{0.5f, 7}, Case{7.9f, 7}, Case{8.0f, 7}, Case{16.0f, 8},
                         Case{31.9f, 9}, Case{32.0f, 10}}) {
        TrackerFixture f;
        const VehicleTarget& t = PlaceEarly(f, 6, 20, 30, c.shift);
        f.tracker.UpdateEarlyTargets();
        EXPECT_EQ(t.segments[0].top, c.top) << c.shift;
        EXPECT_EQ(t.missCount, 0) << c.shift;
    }
    // A shift that would carry it past band 10 is a miss even from band 6.
    TrackerFixture f;
    const VehicleTarget& t = PlaceEarly(f, 6, 20, 30, 40.0f);
    f.tracker.UpdateEarlyTargets();
    EXPECT_EQ(t.segments[0].top, 6);
    EXPECT_EQ(t.missCount, 1);
}

TEST(EarlyTargets, MovingRunOverItsRestOfTheZoneHoldsTheTarget) {
    struct Case {
        const char* what;
        int32_t band, start, end;
        bool held;
    };
    // Target [20, 30] from band 8: half of its width is 5.
    const Case cases[] = {
        {"over it at its top band", 8, 20, 30, true},
        {"over it at band 10", 10, 24, 29, true},
        {"above its top", 7, 20, 30, false},
        {"below the zone", 11, 20, 30, false},
        {"six columns of a wide run", 10, 25, 50, true},
        {"five columns of a wide run", 10, 26, 50, false},
        {"more than half of a narrow run", 10, 29, 32, true},
        {"half of a narrow run", 10, 29, 34, false},
    };
    for (const Case& c : cases) {
        TrackerFixture f;
        const VehicleTarget& t = PlaceEarly(f, 8, 20, 30, 1.0f);
        TrackerFixture::AddRun(f.input.moving, c.band, c.start, c.end);
        f.tracker.UpdateEarlyTargets();
        EXPECT_EQ(t.segments[0].top, c.held ? 8 : 9) << c.what;
    }
}

TEST(EarlyTargets, NewTargetStartsWithoutMissesAndWithAShiftOfOneWhenNoneIsMeasured) {
    TrackerFixture f;
    f.tracker.SetTakenNodeFill(TakenNodeFill::kPoison);
    f.tracker.CreateEarlyTarget(20, 30, 8);
    ASSERT_EQ(f.tracker.earlyTargets.Count(), 1);
    const VehicleTarget& t = FirstEarly(f);
    EXPECT_EQ(t.missCount, 0);
    EXPECT_EQ(t.shift, 1.0f);
    // Its box is that of a new target coming towards the camera: nothing above the run.
    EXPECT_EQ(t.direction, 1);
    EXPECT_EQ(t.segments[0].top, 8);
    EXPECT_EQ(t.segments[0].left, 20);
    EXPECT_EQ(t.segments[0].right, 30);
}

TEST(EarlyTargets, FullEarlyPoolMakesNoneAndLeavesTheMainListAlone) {
    TrackerFixture f(6, {1, 1, 1, 1, 1, 1});
    for (int i = 0; i < TargetList::kCapacity; ++i) {
        PlaceEarly(f, 6, 190, 191);
    }
    TrackerFixture::AddRun(f.input.moving, 8, 20, 30, 1);
    f.tracker.StartEarlyTargets();
    EXPECT_EQ(f.tracker.earlyTargets.Count(), TargetList::kCapacity);
    EXPECT_EQ(f.tracker.targets.Count(), 0);
}

// The far side takes nothing under an early target for a vehicle driving away: lane 1 (columns
// 32..63) goes away from the camera, and a trailing edge there in the far zone, voted away, with
// the same vehicle a frame earlier below it, makes a target, unless an early target lies on it.
TEST(EarlyTargets, FarCandidateUnderOneMakesNoTarget) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "under an early target" : "alone");
        TrackerFixture f;
        TrackerFixture::AddRun(f.input.negEdge, 8, 40, 55);
        TrackerFixture::AddRun(f.input.moving, 8, 40, 55, 2);
        TrackerFixture::AddRun(f.labelled.moving, 8, 40, 55, 2);
        TrackerFixture::AddRun(f.input.movingPrev, 10, 40, 55, 2);
        MoveMagnitudeRows(f, 6, 0);
        if (early) {
            PlaceEarly(f, 7, 50, 60);
        }
        f.tracker.StartTargetsFar();
        EXPECT_EQ(f.tracker.targets.Count(), early ? 0 : 1);
    }
}

// An Entering target driving away whose front would be found again is removed instead when an
// early target lies on it.
TEST(EarlyTargets, EnteringFarTargetUnderOneIsRemovedBeforeItsFrontStep) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "under an early target" : "alone");
        TrackerFixture f;
        VehicleTarget& t = PlaceTarget(f, {0, kEntering, 40, 50, 6, 9});
        t.shift = 8.0f;
        TrackerFixture::AddRun(f.input.moving, 7, 40, 50);
        if (early) {
            PlaceEarly(f, 8, 49, 60);
        }
        f.tracker.StepTargetsFar();
        EXPECT_EQ(f.tracker.targets.Count(), early ? 0 : 1);
        if (!early) {
            EXPECT_EQ(t.segments[0].bottom, 7) << "the front step ran";
        }
    }
}
