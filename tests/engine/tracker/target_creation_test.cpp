// Creation tests: widening of a candidate by motion, the covered and veto tests, labels and
// motion chains, on hand-made runs.
#include <gtest/gtest.h>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

struct WideningCase {
    const char* name;
    BandRun motion[2];
    int32_t motionCount;
    int32_t x0, x1;  // after widening [20, 30]
};

class Widening : public ::testing::TestWithParam<WideningCase> {};

TEST_P(Widening, MovesAnEndToANearMotionEndOrByEightColumns) {
    TrackerFixture f;
    const WideningCase& c = GetParam();
    for (int32_t i = 0; i < c.motionCount; ++i) {
        TrackerFixture::AddRun(f.input.motion, 20, c.motion[i].start, c.motion[i].end);
    }
    int32_t x0 = 20, x1 = 30;
    f.tracker.WidenByMotion(x0, x1, 20);
    EXPECT_EQ(x0, c.x0);
    EXPECT_EQ(x1, c.x1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Widening,
    ::testing::Values(WideningCase{"LeftBy11ToTheStart", {{9, 30, 0}}, 1, 9, 30},
                      WideningCase{"LeftBy12MovesEight", {{8, 30, 0}}, 1, 12, 30},
                      WideningCase{"RightBy11ToTheEnd", {{20, 41, 0}}, 1, 20, 41},
                      WideningCase{"RightBy12MovesEight", {{20, 42, 0}}, 1, 20, 38},
                      WideningCase{"ARunTooLittleOverItDoesNothing", {{0, 20, 0}}, 1, 20, 30},
                      // A first match starting at column 0 counts as none: the second one's
                      // start is taken, which lies inside the candidate.
                      WideningCase{"AStartAtZeroIsReplaced", {{0, 24, 0}, {24, 33, 0}}, 2, 20, 33}),
    [](const auto& info) { return info.param.name; });

TEST(StartTargetsNear, ALeadingEdgeUpToALaneAndTwoColumnsWideMakesAnEnteringTarget) {
    for (const int32_t width : {33, 34}) {
        TrackerFixture f;
        NearLeadingEdge(f, 10, 10 + width - 1);
        f.tracker.StartTargetsNear();
        ASSERT_EQ(f.tracker.targets.Count(), width == 33 ? 1 : 0) << width;
    }
    TrackerFixture f;
    NearLeadingEdge(f, 10, 42);
    f.tracker.StartTargetsNear();
    const VehicleTarget& t = *f.tracker.targets.begin();
    EXPECT_EQ(t.state, kEntering);
    EXPECT_EQ(t.confirmed, 1);
    EXPECT_NEAR(t.shift, 5, 1);
    f.tracker.StartTargetsNear();
    EXPECT_EQ(f.tracker.targets.Count(), 1) << "the second look finds it covered";
}

TEST(StartTargetsNear, ACandidateVotedAwayIsIgnoredEvenInATowardsLane) {
    TrackerFixture f;
    NearLeadingEdge(f, 10, 25, 2);
    f.tracker.StartTargetsNear();
    EXPECT_EQ(f.tracker.targets.Count(), 0);

    // The first labelled run over it decides; unlabelled runs are passed over.
    TrackerFixture g;
    NearLeadingEdge(g, 10, 25, 0);
    TrackerFixture::AddRun(g.input.moving, 20, 27, 40, 2);
    g.tracker.StartTargetsNear();
    EXPECT_EQ(g.tracker.targets.Count(), 1) << "unlabelled in a towards lane";
    TrackerFixture h;
    NearLeadingEdge(h, 10, 25, 0);
    TrackerFixture::AddRun(h.input.moving, 20, 24, 40, 2);
    h.tracker.StartTargetsNear();
    EXPECT_EQ(h.tracker.targets.Count(), 0);
}

// Lane 1 (columns 32..63) goes away from the camera. A moving run there in the far zone makes a
// vehicle only under a headlight pair; then it is complete at once and reported in the same call.
TEST(StartTargetsFar, AMovingRunMakesAVehicleOnlyUnderAHeadlightPair) {
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "dark");
        TrackerFixture f;
        TrackerFixture::AddRun(f.input.moving, 8, 40, 55, 2);
        TrackerFixture::AddRun(f.labelled.moving, 8, 40, 55, 2);
        TrackerFixture::AddRun(f.input.movingPrev, 10, 40, 55, 2);
        MoveMagnitudeRows(f, 6, 0);
        if (lit) {
            f.lights.count = 1;
            f.lights.entries[0] = {84, 106, 9 * 8, 3.0f};
        }
        f.tracker.readyCalls = 8;
        f.tracker.Process(&f.input);
        VehicleEventList events{};
        f.tracker.GetEvents(events);
        ASSERT_EQ(f.tracker.targets.Count(), lit ? 1 : 0);
        EXPECT_EQ(events.count, lit ? 1 : 0);
        if (lit) {
            const VehicleTarget& t = *f.tracker.targets.begin();
            EXPECT_EQ(t.state, kComplete);
            EXPECT_EQ(t.subClass, 2);
            EXPECT_EQ(events.entries[0].lane, 1);
            EXPECT_GT(events.entries[0].speed, 0);
        }
    }
}

// A trailing edge in band 8 going away from the camera: a negEdge run over a moving run with the
// given label, the same vehicle two bands nearer in the previous frame, its rows moved by 6.
// Lane 0 (columns 0..31) comes towards the camera, lane 1 goes away.
TEST(StartTargetsFar, TakesEdgesVotedAwayOrUnvotedInAnAwayLaneUpToALaneWide) {
    struct Case {
        const char* name;
        int32_t x0, x1, label;
        int32_t targets;
    };
    for (const Case& c : {Case{"voted away", 40, 55, 2, 1}, Case{"voted towards", 40, 55, 1, 0},
                          Case{"unvoted in an away lane", 40, 55, 0, 1},
                          Case{"unvoted in a towards lane", 8, 23, 0, 0},
                          Case{"voted away in a towards lane", 8, 23, 2, 1},
                          Case{"33 columns", 31, 63, 2, 1}, Case{"34 columns", 30, 63, 2, 0}}) {
        SCOPED_TRACE(c.name);
        TrackerFixture f;
        TrackerFixture::AddRun(f.input.negEdge, 8, c.x0, c.x1);
        TrackerFixture::AddRun(f.input.moving, 8, c.x0, c.x1, c.label);
        TrackerFixture::AddRun(f.labelled.moving, 8, c.x0, c.x1, c.label);
        TrackerFixture::AddRun(f.input.movingPrev, 10, c.x0, c.x1, c.label);
        MoveMagnitudeRows(f, 6, 0);
        f.tracker.StartTargetsFar();
        EXPECT_EQ(f.tracker.targets.Count(), c.targets);
    }
}

TEST(CoveredNear, NeedsTwoColumnsOfADirectionOneTarget) {
    TrackerFixture f;
    PlaceTarget(f, {0, kFollowing, 20, 30, 16, 22});
    EXPECT_FALSE(f.tracker.CoveredNear(25, 35)) << "a direction-0 target covers nothing here";
    EXPECT_TRUE(f.tracker.CoveredFar(29, 35));
    PlaceTarget(f, {1, kFollowing, 20, 30, 16, 22});
    EXPECT_FALSE(f.tracker.CoveredNear(30, 40));
    EXPECT_TRUE(f.tracker.CoveredNear(29, 40));
    EXPECT_FALSE(f.tracker.CoveredNear(5, 19));
}

TEST(CoveredNear, SplitSpanAndSidewaysEdgesCoverToo) {
    TrackerFixture f(3, {1, 0, 1});
    VehicleTarget& t = PlaceTarget(f, {1, kComplete, 40, 50, 16, 22});
    t.splitLeft = 60;
    t.splitRight = 70;
    EXPECT_TRUE(f.tracker.CoveredNear(66, 80)) << "overlap 5 is half of the split span";
    EXPECT_FALSE(f.tracker.CoveredNear(67, 80));
    t.splitLeft = kNoColumn;
    EXPECT_FALSE(f.tracker.CoveredNear(66, 80));

    t.extLeft = 30;
    EXPECT_TRUE(f.tracker.CoveredNear(28, 34)) << "half the run lies in 30..40, 6 columns away";
    EXPECT_FALSE(f.tracker.CoveredNear(26, 32)) << "8 columns from the target";
    t.extRight = 60;
    EXPECT_TRUE(f.tracker.CoveredNear(55, 61));
    EXPECT_FALSE(f.tracker.CoveredNear(58, 64));
}

TEST(BackwardMotionNear, TrueOnlyForMotionVotedAwayFromTheCamera) {
    TrackerFixture f;
    EXPECT_FALSE(f.tracker.BackwardMotionNear(20, 30, 20));
    TrackerFixture::AddRun(f.input.movingPrev, 18, 20, 30);
    TrackerFixture::AddRun(f.input.moving, 19, 18, 32, 2);
    EXPECT_TRUE(f.tracker.BackwardMotionNear(20, 30, 20));
    // A towards vote below the target's zone depth is not looked at.
    TrackerFixture::AddRun(f.input.movingPrev, 13, 20, 30);
    TrackerFixture::AddRun(f.input.moving, 14, 20, 30, 1);
    EXPECT_TRUE(f.tracker.BackwardMotionNear(20, 30, 20));
    TrackerFixture::AddRun(f.input.movingPrev, 16, 20, 30);
    TrackerFixture::AddRun(f.input.moving, 17, 20, 30, 1);
    EXPECT_FALSE(f.tracker.BackwardMotionNear(20, 30, 20));
}

TEST(LightPairOverNear, LooksAtBands12To18OverTheTarget) {
    TrackerFixture f;
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 20, 30, 14, 22});
    f.lights.count = 1;
    f.lights.entries[0] = {40, 56, 15 * 8, 0};
    EXPECT_TRUE(f.tracker.LightPairOverNear(t));
    f.lights.entries[0].row = 19 * 8;
    EXPECT_FALSE(f.tracker.LightPairOverNear(t)) << "band 19";
    f.lights.entries[0] = {64, 80, 15 * 8, 0};
    EXPECT_FALSE(f.tracker.LightPairOverNear(t)) << "columns 32..40";
}

TEST(OppositeLabel, NeedsMoreThanFourColumnsOverTheTargetInBands6To22) {
    TrackerFixture f;
    VehicleTarget& t = PlaceTarget(f, {1, kComplete, 20, 30, 18, 22});
    TrackerFixture::AddRun(f.input.moving, 5, 20, 30, 2);
    TrackerFixture::AddRun(f.input.moving, 10, 27, 40, 2);
    TrackerFixture::AddRun(f.input.moving, 12, 20, 30, 1);
    EXPECT_FALSE(f.tracker.OppositeLabelNear(t));
    EXPECT_TRUE(f.tracker.OppositeLabelFar(t));
    TrackerFixture::AddRun(f.input.moving, 10, 22, 26, 0);
    EXPECT_FALSE(f.tracker.OppositeLabelNear(t)) << "its label is that of the run before it";
    TrackerFixture::AddRun(f.input.moving, 11, 20, 30, 2);
    EXPECT_TRUE(f.tracker.OppositeLabelNear(t));
}

TEST(EarlyCovers, TwoColumnsOrAOneColumnRunInside) {
    TrackerFixture f;
    EXPECT_FALSE(f.tracker.EarlyCovers(20, 30));
    VehicleTarget* early = f.tracker.earlyTargets.Append();
    early->segments[0].left = 20;
    early->segments[0].right = 30;
    EXPECT_FALSE(f.tracker.EarlyCovers(30, 35));
    EXPECT_TRUE(f.tracker.EarlyCovers(29, 35));
    EXPECT_TRUE(f.tracker.EarlyCovers(25, 25));
    EXPECT_FALSE(f.tracker.CoveredFar(25, 25)) << "the main list is empty";
}

TEST(WeakEvidenceOver, SearchesTheTargetsBands) {
    TrackerFixture f;
    VehicleTarget& t = PlaceTarget(f, {1, kFollowing, 20, 30, 16, 22});
    TrackerFixture::AddRun(f.input.negEdgeWeak, 15, 20, 30);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 18, 31, 40);
    EXPECT_FALSE(f.tracker.WeakEvidenceOver(t));
    TrackerFixture::AddRun(f.input.negEdgeWeak, 16, 30, 40);
    EXPECT_TRUE(f.tracker.WeakEvidenceOver(t));
}

// Lane 0 goes away from the camera, lane 1 (columns 32..63) comes towards it.
TEST(ChainReachesLane, FollowsTouchingMotionRunsAndTestsEachNewSpan) {
    TrackerFixture f(2, {0, 1});
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 20, 28, 18, 20});
    TrackerFixture::AddRun(f.input.motion, 17, 22, 33);
    EXPECT_FALSE(f.tracker.ChainReachesLaneNear(t)) << "two columns in lane 1";
    TrackerFixture::AddRun(f.input.motion, 16, 10, 12);
    TrackerFixture::AddRun(f.input.motion, 16, 33, 35);
    EXPECT_TRUE(f.tracker.ChainReachesLaneNear(t)) << "band 16 touches at column 33";
    EXPECT_TRUE(f.tracker.ChainReachesLaneFar(t)) << "the far form looks for an away lane";

    TrackerFixture g(2, {0, 1});
    VehicleTarget& u = PlaceTarget(g, {1, kEntering, 20, 28, 18, 20});
    TrackerFixture::AddRun(g.input.motion, 15, 20, 40);
    EXPECT_FALSE(g.tracker.ChainReachesLaneNear(u)) << "the chain breaks at band 17";
    TrackerFixture::AddRun(g.input.motion, 21, 27, 36);
    EXPECT_TRUE(g.tracker.ChainReachesLaneNear(u));
    TrackerFixture::AddRun(g.input.motion, 22, 40, 50);
    EXPECT_TRUE(g.tracker.ChainReachesLaneNear(u)) << "tested before the next band";
}

TEST(ChainReachesLane, ABandWithoutATouchingRunBelowEndsItFalse) {
    TrackerFixture f(2, {0, 1});
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 20, 28, 18, 20});
    TrackerFixture::AddRun(f.input.motion, 22, 20, 40);
    EXPECT_FALSE(f.tracker.ChainReachesLaneNear(t)) << "band 21 holds no run";
}

}  // namespace
