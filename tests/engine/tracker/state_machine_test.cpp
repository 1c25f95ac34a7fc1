// The two target state machines on hand-made input: failed fronts, the near wait test, waiting,
// remainders, lost rears, leaving and the shift check of the far side.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

void Step(TrackerFixture& f) {
    f.tracker.StepTargetsNear();
    f.tracker.StepTargetsFar();
}

// The target of a direction, or null when the list holds none of it in that state.
const VehicleTarget* Find(TrackerFixture& f, int32_t direction, int32_t state) {
    for (const VehicleTarget& t : f.tracker.targets) {
        if (t.direction == direction && t.state == state) {
            return &t;
        }
    }
    return nullptr;
}

class BothMachines : public ::testing::TestWithParam<int32_t> {
protected:
    // A target of the parameter's direction whose front is in its entry zone.
    VehicleTarget& Place(TrackerFixture& f, int32_t state) {
        return GetParam() == 1 ? PlaceTarget(f, {1, state, 20, 30, 19, 22})
                               : PlaceTarget(f, {0, state, 40, 50, 6, 9});
    }
};

// Nothing moves on the road: the front step fails.
TEST_P(BothMachines, AFailedFrontRemovesAnEnteringTargetAndCompletesAGrowingOne) {
    TrackerFixture f;
    Place(f, kEntering);
    Step(f);
    EXPECT_EQ(f.tracker.targets.Count(), 0);
    VehicleTarget& growing = Place(f, kGrowing);
    Step(f);
    EXPECT_EQ(growing.state, kComplete);
}

TEST_P(BothMachines, TheSixthWaitingCallCompletes) {
    TrackerFixture f;
    VehicleTarget& t = Place(f, kWaiting);
    t.waitCount = 4;
    Step(f);
    EXPECT_EQ(t.state, kWaiting);
    EXPECT_EQ(t.waitCount, 5);
    Step(f);
    EXPECT_EQ(t.state, kComplete);
}

// One part of the vehicle beyond the moving end (moving runs in two bands, bands 14..15 above a
// near target, 12..13 below a far one) ends the wait in that call: the target completes when the
// bands between hold no edge, and grows over the part when strong edges bridge them all.
TEST_P(BothMachines, AWaitingTargetThatFindsOneSegmentCompletesOrGrowsOverIt) {
    const bool near = GetParam() == 1;
    const int32_t segmentFirst = near ? 14 : 12;
    const int32_t gapFirst = near ? 16 : 10;
    const int32_t gapLast = near ? 18 : 11;
    for (const bool bridged : {false, true}) {
        SCOPED_TRACE(bridged ? "bridged" : "gap");
        TrackerFixture f;
        VehicleTarget& t = Place(f, kWaiting);
        t.waitCount = 2;
        const TargetSegment& s = t.segments[0];
        for (int32_t b = segmentFirst; b <= segmentFirst + 1; ++b) {
            TrackerFixture::AddRun(f.input.moving, b, s.left, s.right);
        }
        for (int32_t b = gapFirst; bridged && b <= gapLast; ++b) {
            f.SetMask(f.vertStrong, b, s.left, s.right);
        }
        Step(f);
        EXPECT_EQ(t.state, bridged ? kGrowing : kComplete);
        EXPECT_EQ(t.waitCount, 3);
        // A merge moves the moving end to the segment's far band and lengthens the target to it.
        EXPECT_EQ(near ? s.top : s.bottom, bridged ? (near ? 14 : 13) : (near ? 19 : 9));
        EXPECT_EQ(s.length, s.bottom - s.top + 1);
    }
}

// The rest of a split target covers its columns for 23 calls (near) or 17 calls (far) after
// the call that spawned it.
TEST_P(BothMachines, ARemainderLivesAFixedNumberOfCalls) {
    TrackerFixture f(3, {1, 0, 1});
    VehicleTarget& t = Place(f, kComplete);
    t.splitLeft = 60;
    t.splitRight = 70;
    Step(f);
    EXPECT_EQ(t.splitLeft, kNoColumn);
    const VehicleTarget* remainder = Find(f, GetParam(), kRemainder);
    ASSERT_NE(remainder, nullptr);
    EXPECT_EQ(remainder->mode, 3);
    EXPECT_EQ(remainder->segments[0].left, 60);
    EXPECT_EQ(remainder->segments[0].right, 70);
    EXPECT_TRUE(f.tracker.CoveredNear(66, 75) || f.tracker.CoveredFar(66, 75));
    const int32_t lifetime = GetParam() == 1 ? 23 : 17;
    for (int32_t call = 1; call < lifetime; ++call) {
        Step(f);
        ASSERT_NE(Find(f, GetParam(), kRemainder), nullptr) << call;
    }
    Step(f);
    EXPECT_EQ(Find(f, GetParam(), kRemainder), nullptr);
}

// A node taken from the pool may hold anything: a remainder's fields are all set, so that the
// covered tests, which read every target's sideways edges, see none on it.
TEST_P(BothMachines, ARemainderSetsEveryFieldWhateverTheNodeHeld) {
    TrackerFixture blank(3, {1, 0, 1});
    TrackerFixture poisoned(3, {1, 0, 1});
    poisoned.tracker.SetTakenNodeFill(TakenNodeFill::kPoison);
    for (TrackerFixture* f : {&blank, &poisoned}) {
        VehicleTarget& t = Place(*f, kComplete);
        t.splitLeft = 60;
        t.splitRight = 70;
        t.shift = 9.5f;
        Step(*f);
    }
    const VehicleTarget* a = Find(blank, GetParam(), kRemainder);
    const VehicleTarget* b = Find(poisoned, GetParam(), kRemainder);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ExpectSameFields(*a, *b);
    EXPECT_EQ(b->extLeft, kNoColumn);
    EXPECT_EQ(b->shift, 9.5f);
    EXPECT_FALSE(poisoned.tracker.CoveredNear(74, 80) || poisoned.tracker.CoveredFar(74, 80));
}

TEST_P(BothMachines, ASplitWithAFullPoolSpawnsNothingAndForgetsTheSpan) {
    TrackerFixture f(3, {1, 0, 1});
    VehicleTarget& t = Place(f, kComplete);
    t.splitLeft = 60;
    t.splitRight = 70;
    while (f.tracker.targets.Count() < TargetList::kCapacity) {
        PlaceTarget(f, {1 - GetParam(), kLeaving, 0, 5, 0, 0}).leaveBand = 1;
    }
    Step(f);
    EXPECT_EQ(t.splitLeft, kNoColumn);
    EXPECT_EQ(Find(f, GetParam(), kRemainder), nullptr);
}

TEST_P(BothMachines, LeavesTheOtherDirectionsTargetsAlone) {
    TrackerFixture f;
    VehicleTarget& other = GetParam() == 1 ? PlaceTarget(f, {0, kEntering, 40, 50, 6, 9})
                                           : PlaceTarget(f, {1, kEntering, 20, 30, 19, 22});
    other.segmentCount = 3;
    GetParam() == 1 ? f.tracker.StepTargetsNear() : f.tracker.StepTargetsFar();
    EXPECT_EQ(other.state, kEntering);
    EXPECT_EQ(other.segmentCount, 3);
    EXPECT_EQ(other.segments[0].top, other.direction == 1 ? 19 : 6);
}

INSTANTIATE_TEST_SUITE_P(Directions, BothMachines, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "Near" : "Far"; });

TEST(StepTargetsNear, ATargetOnlyEverVotedAwayIsNeverReported) {
    TrackerFixture f;
    VehicleTarget& waiting = PlaceTarget(f, {1, kWaiting, 20, 30, 19, 22});
    waiting.waitCount = 5;
    waiting.label2Seen = 1;
    VehicleTarget& growing = PlaceTarget(f, {1, kGrowing, 40, 50, 19, 22});
    growing.label2Seen = 1;
    f.tracker.StepTargetsNear();
    EXPECT_EQ(waiting.state, kFollowing);
    EXPECT_EQ(growing.state, kFollowing);
}

// A target completing over lanes of the other direction only, with a moving run over it voted
// that way, is followed instead; a far one keeps its shift.
TEST(StateMachines, ACompletingWrongWayTargetWithAnOppositeVoteIsFollowed) {
    TrackerFixture f;
    VehicleTarget& near = PlaceTarget(f, {1, kWaiting, 40, 50, 19, 22});
    near.waitCount = 5;
    near.label1Seen = 1;
    VehicleTarget& far = PlaceTarget(f, {0, kWaiting, 10, 20, 6, 9});
    far.waitCount = 5;
    far.shift = 7.3f;
    Step(f);
    EXPECT_EQ(near.state, kComplete);
    EXPECT_EQ(far.state, kComplete);

    TrackerFixture g;
    TrackerFixture::AddRun(g.input.moving, 8, 40, 50, 2);
    TrackerFixture::AddRun(g.input.moving, 8, 10, 20, 1);
    VehicleTarget& nearVoted = PlaceTarget(g, {1, kWaiting, 40, 50, 19, 22});
    nearVoted.waitCount = 5;
    nearVoted.label1Seen = 1;
    VehicleTarget& farVoted = PlaceTarget(g, {0, kWaiting, 10, 20, 6, 9});
    farVoted.waitCount = 5;
    farVoted.shift = 7.3f;
    Step(g);
    EXPECT_EQ(nearVoted.state, kFollowing);
    EXPECT_EQ(farVoted.state, kFollowing);
    EXPECT_EQ(farVoted.shift, 7.3f);
}

// A Following target with weak edges of the other polarity over it, whose rear moves on.
VehicleTarget& FollowingWithEvidence(TrackerFixture& f, uint8_t recheck) {
    VehicleTarget& t = PlaceTarget(f, {1, kFollowing, 20, 30, 20, 22});
    t.recheck = recheck;
    TrackerFixture::AddRun(f.input.moving, 21, 20, 30);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 22, 20, 30);
    return t;
}

TEST(StepTargetsNear, TheRecheckReturnsAnUnprovenTargetToEnteringOnce) {
    TrackerFixture f;
    VehicleTarget& t = FollowingWithEvidence(f, 1);
    f.tracker.StepTargetsNear();
    EXPECT_EQ(t.state, kEntering);
    EXPECT_EQ(t.recheck, 0);
    TrackerFixture g;
    VehicleTarget& proven = FollowingWithEvidence(g, 0);
    g.tracker.StepTargetsNear();
    EXPECT_EQ(proven.state, kFollowing);
}

// A short target without evidence starts Following with the re-check set; when its creation
// releases it to Entering, it is reported on completing and must not be sent back to Entering.
TEST(StartTargetsNear, AShortTargetReleasedAtCreationIsNotRecheckedAfterItsReport) {
    TrackerFixture f;
    NearLeadingEdge(f, 10, 25);
    f.tracker.StartTargetsNear();
    ASSERT_EQ(f.tracker.targets.Count(), 1);
    VehicleTarget& t = *f.tracker.targets.First();
    EXPECT_EQ(t.state, kEntering);
    EXPECT_EQ(t.recheck, 0);

    // Reported, and followed over weak edges: it stays Following.
    t.state = kFollowing;
    t.segments[0].top = 20;
    TrackerFixture::AddRun(f.input.moving, 21, 10, 25);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 22, 10, 25);
    f.tracker.StepTargetsNear();
    EXPECT_EQ(t.state, kFollowing);
}

// Nothing moves on the road: the leave step would keep a Leaving target at band 19 for ever.
TEST_P(BothMachines, ALeavingTargetOnAnEmptyRoadGoesWithinFiveCalls) {
    TrackerFixture f;
    VehicleTarget& t = Place(f, kLeaving);
    GetParam() == 1 ? t.segments[0].top = 19 : t.segments[0].bottom = 9;
    EXPECT_TRUE(f.tracker.CoveredNear(22, 28) || f.tracker.CoveredFar(42, 48));
    for (int32_t call = 0; call < 5 && f.tracker.targets.Count() > 0; ++call) {
        Step(f);
    }
    EXPECT_EQ(f.tracker.targets.Count(), 0);
    EXPECT_FALSE(f.tracker.CoveredNear(22, 28) || f.tracker.CoveredFar(42, 48));
}

// A Leaving target at its last band (near 20..30 at top 22, far 40..50 at bottom 6) with a moving
// run in band 15 that only touches its columns, as a vehicle in the next lane does: the road over
// it is empty and it goes in that call. A run sharing one column keeps the leave step going.
TEST_P(BothMachines, ARunThatOnlyTouchesALeavingTargetDoesNotKeepIt) {
    const bool near = GetParam() == 1;
    struct Case {
        int32_t sharedColumns;
        int32_t movingEnd;  // after the call, -1 for removed
    };
    for (const Case& c : std::vector<Case>{{0, -1}, {1, near ? 21 : 7}}) {
        TrackerFixture f;
        VehicleTarget& t = Place(f, kLeaving);
        near ? t.segments[0].top = 22 : t.segments[0].bottom = 6;
        const int32_t start = t.segments[0].right + 1 - c.sharedColumns;
        TrackerFixture::AddRun(f.input.moving, 15, start, start + 9);
        Step(f);
        int32_t end = -1;
        if (const VehicleTarget* kept = Find(f, GetParam(), kLeaving)) {
            end = near ? kept->segments[0].top : kept->segments[0].bottom;
        }
        EXPECT_EQ(end, c.movingEnd) << c.sharedColumns << " shared columns";
    }
}

// Traffic further along the lane keeps the leave step going; the target goes after 24 calls.
TEST_P(BothMachines, NoTargetStaysLeavingMoreThanTwentyFourCalls) {
    TrackerFixture f;
    Place(f, kLeaving);
    const int32_t band = GetParam() == 1 ? 10 : 18;
    TrackerFixture::AddRun(f.input.moving, band, 18, 52);
    for (int32_t call = 1; call < 24; ++call) {
        Step(f);
        ASSERT_EQ(f.tracker.targets.Count(), 1) << call;
    }
    Step(f);
    EXPECT_EQ(f.tracker.targets.Count(), 0);
}

// A slow target over a static strong edge stands; the advance step lets it go after 3000 calls
// and it leaves the zone.
TEST_P(BothMachines, ATargetStandingOverAStaticEdgeEndsAtTheLimit) {
    TrackerFixture f;
    VehicleTarget& t = Place(f, kFollowing);
    t.shift = 2.0f;
    for (int32_t band = t.segments[0].top; band <= t.segments[0].bottom; ++band) {
        TrackerFixture::AddRun(f.input.strong, band, 18, 52);
        TrackerFixture::AddRun(f.input.strongPrev, band, 18, 52);
    }
    for (int32_t call = 0; call < 3000; ++call) {
        Step(f);
    }
    ASSERT_EQ(f.tracker.targets.Count(), 1);
    EXPECT_EQ(t.state, kFollowing);
    for (int32_t call = 0; call < 6 && f.tracker.targets.Count() > 0; ++call) {
        Step(f);
    }
    EXPECT_EQ(f.tracker.targets.Count(), 0);
}

struct NearWaitCase {
    int32_t weakColumn;  // of the weak vertical edges in bands 6..17
    int32_t bareBand;    // a band of them left without one, -1 for none
    int32_t trimBand;    // band of a moving run 24..40 over the right end, -1 for none
    int32_t state;
};

class NearWaitTest : public ::testing::TestWithParam<NearWaitCase> {};

// An Entering target standing at band 18, over columns 10..25 with its front at 14..21 and
// nothing moving ahead, waits when a weak vertical edge stands in its columns, trimmed by the
// moving runs over their ends, in every band 6..17; else it completes.
TEST_P(NearWaitTest, WeakEdgesInEveryBandAheadHoldAnEnteringTarget) {
    const NearWaitCase& c = GetParam();
    TrackerFixture f;
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 10, 25, 18, 22});
    t.segments[0].topLeft = 14;
    t.segments[0].topRight = 21;
    t.shift = 2.0f;
    t.waitCount = 3;
    for (int32_t b = 18; b <= 22; ++b) {
        TrackerFixture::AddRun(f.input.strong, b, 10, 25);
        TrackerFixture::AddRun(f.input.strongPrev, b, 10, 25);
    }
    for (int32_t b = 6; b <= 17; ++b) {
        if (b != c.bareBand) {
            f.SetMask(f.vertWeak, b, c.weakColumn, c.weakColumn);
        }
    }
    if (c.trimBand >= 0) {
        TrackerFixture::AddRun(f.input.moving, c.trimBand, 24, 40);  // the span ends at 20
    }
    f.tracker.StepTargetsNear();
    EXPECT_EQ(t.segments[0].top, 18);
    EXPECT_EQ(t.state, c.state);
    EXPECT_EQ(t.waitCount, c.state == kWaiting ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearWaitTest,
    ::testing::Values(
        // The whole span, not the front's, and no column beside it.
        NearWaitCase{10, -1, -1, kWaiting}, NearWaitCase{25, -1, -1, kWaiting},
        NearWaitCase{9, -1, -1, kComplete}, NearWaitCase{26, -1, -1, kComplete},
        // Bands 6 and 17 are needed; bands 5 and 18 hold nothing in every case.
        NearWaitCase{17, 6, -1, kComplete}, NearWaitCase{17, 17, -1, kComplete},
        // Trimmed by the runs of bands 6..17 only.
        NearWaitCase{21, -1, 6, kComplete}, NearWaitCase{21, -1, 17, kComplete},
        NearWaitCase{21, -1, 5, kWaiting}, NearWaitCase{21, -1, 18, kWaiting}),
    [](const auto& info) {
        const NearWaitCase& c = info.param;
        return "Column" + std::to_string(c.weakColumn) +
               (c.bareBand >= 0 ? "Bare" + std::to_string(c.bareBand) : "") +
               (c.trimBand >= 0 ? "Trim" + std::to_string(c.trimBand) : "");
    });

// A Complete target whose rear has passed the zone's leaving row (a shift of 60 rows), with a
// moving run over its columns right at the zone's edge so that the leave step finds no free
// bands, is removed once its rear is past band 18 (near: from 19) or band 10 (far: from 9), else
// it is followed.
TEST(StateMachines, ACompleteTargetWithItsRearLostIsRemovedOnlyPastTheZone) {
    struct Case {
        int32_t direction, movingEnd;
        bool removed;
    };
    for (const Case& c : std::vector<Case>{{1, 17, false},
                                           {1, 18, false},
                                           {1, 19, true},
                                           {0, 9, true},
                                           {0, 10, false},
                                           {0, 11, false}}) {
        TrackerFixture f;
        VehicleTarget& t = c.direction == 1
                               ? PlaceTarget(f, {1, kComplete, 10, 25, c.movingEnd, 22})
                               : PlaceTarget(f, {0, kComplete, 40, 50, 6, c.movingEnd});
        t.shift = 60.0f;
        // Three columns over the target: too few for the rear step, enough for the leave step.
        c.direction == 1 ? TrackerFixture::AddRun(f.input.moving, 22, 23, 40)
                         : TrackerFixture::AddRun(f.input.moving, 6, 48, 63);
        Step(f);
        EXPECT_EQ(f.tracker.targets.Count(), c.removed ? 0 : 1) << c.movingEnd;
        if (!c.removed) {
            EXPECT_EQ(t.state, kFollowing) << c.movingEnd;
            EXPECT_EQ(c.direction == 1 ? t.segments[0].top : t.segments[0].bottom, c.movingEnd);
        }
    }
}

struct ShiftCase {
    float shift;
    int32_t coarse;
    float result;
};

class ShiftCheck : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftCheck, ReplacesTheWholeRowsOfAShiftAboveTheCoarseOne) {
    TrackerFixture f;
    VehicleTarget& t = PlaceTarget(f, {0, kComplete, 40, 50, 6, 12});
    t.shift = GetParam().shift;
    t.speed = 0.5 * t.shift;
    f.tracker.AdoptCoarseShiftFar(t, GetParam().coarse);
    EXPECT_FLOAT_EQ(t.shift, GetParam().result);
    EXPECT_DOUBLE_EQ(t.speed, double(t.shift) * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShiftCheck,
                         ::testing::Values(ShiftCase{7.3f, 5, 5.3f}, ShiftCase{5.0f, 5, 5.0f},
                                           ShiftCase{4.5f, 5, 4.5f}, ShiftCase{9.3f, 5, 9.3f},
                                           ShiftCase{8.9f, 5, 5.9f}));

}  // namespace
