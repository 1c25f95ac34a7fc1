// Creation tests: widening of a candidate by motion, the covered and veto tests, labels and
// motion chains, on hand-made runs.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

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
// Lane 0 (columns 0..31) comes towards the camera, lane 1 goes away. An unvoted moving run in
// band 9 reaching from the edge's right end into lane 1 widens the new box to [x0, reach], whose
// centre lies in lane 1: the edge's own lane must refuse it.
TEST(StartTargetsFar, TakesEdgesVotedAwayOrUnvotedInAnAwayLaneUpToALaneWide) {
    struct Case {
        const char* name;
        int32_t x0, x1, label;
        int32_t targets;
        int32_t reach = 0;  // 0: no run in band 9
    };
    for (const Case& c :
         {Case{"voted away", 40, 55, 2, 1}, Case{"voted towards", 40, 55, 1, 0},
          Case{"unvoted in an away lane", 40, 55, 0, 1},
          Case{"unvoted in a towards lane", 8, 23, 0, 0},
          Case{"unvoted in a towards lane, box widened into an away lane", 20, 30, 0, 0, 50},
          Case{"voted away in a towards lane", 8, 23, 2, 1}, Case{"33 columns", 31, 63, 2, 1},
          Case{"34 columns", 30, 63, 2, 0}}) {
        SCOPED_TRACE(c.name);
        TrackerFixture f;
        TrackerFixture::AddRun(f.input.negEdge, 8, c.x0, c.x1);
        TrackerFixture::AddRun(f.input.moving, 8, c.x0, c.x1, c.label);
        TrackerFixture::AddRun(f.labelled.moving, 8, c.x0, c.x1, c.label);
        TrackerFixture::AddRun(f.input.movingPrev, 10, c.x0, c.x1, c.label);
        if (c.reach != 0) {
            TrackerFixture::AddRun(f.input.moving, 9, c.x1, c.reach);
        }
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

// A run of a hand-made list: its band, columns and direction label.
struct PlacedRun {
    int32_t band, start, end, label;
};

struct BackwardCase {
    const char* name;
    std::vector<PlacedRun> previous;  // movingPrev
    std::vector<PlacedRun> current;   // moving
    bool backward;
};

void PrintTo(const BackwardCase& c, std::ostream* os) {
    *os << c.name;
}

class BackwardMotion : public ::testing::TestWithParam<BackwardCase> {};

// The target spans columns 20..40 with its bottom in band 20: previous-frame runs of bands 19
// down to 14 are looked at, each against the current runs one band nearer.
TEST_P(BackwardMotion, VotesTheRunsOfEachBandUpToItsFirstMissAfterAMatch) {
    TrackerFixture f;
    const BackwardCase& c = GetParam();
    for (const PlacedRun& r : c.previous) {
        TrackerFixture::AddRun(f.input.movingPrev, r.band, r.start, r.end);
    }
    for (const PlacedRun& r : c.current) {
        TrackerFixture::AddRun(f.input.moving, r.band, r.start, r.end, r.label);
    }
    EXPECT_EQ(f.tracker.BackwardMotionNear(20, 40, 20), c.backward);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackwardMotion,
    ::testing::Values(
        BackwardCase{"TheLastBandAloneDecides", {{14, 20, 40, 0}}, {{15, 20, 40, 2}}, true},
        BackwardCase{"OneBandFurtherIsNotRead", {{13, 20, 40, 0}}, {{14, 20, 40, 2}}, false},
        // The run beyond the miss is voted towards the camera but never counted.
        BackwardCase{"ARunAfterTheFirstMissIsNotVoted",
                     {{18, 20, 25, 0}, {18, 50, 60, 0}, {18, 30, 40, 0}},
                     {{19, 20, 25, 2}, {19, 30, 40, 1}},
                     true},
        BackwardCase{"AMissBeforeAnyMatchReadsOn",
                     {{18, 50, 60, 0}, {18, 20, 40, 0}},
                     {{19, 20, 40, 2}},
                     true},
        // A match in a nearer band already counts: the next band ends at its first miss.
        BackwardCase{"AMatchInANearerBandEndsTheNextBandAtItsFirstMiss",
                     {{19, 20, 40, 0}, {18, 50, 60, 0}, {18, 20, 40, 0}},
                     {{20, 20, 40, 2}, {19, 20, 40, 1}},
                     true}),
    [](const auto& info) { return info.param.name; });

// Default lanes: 0..31 come towards the camera, 32..63 go away. The candidate's moving runs in
// bands 17..20 give the target its top in band 17; the vehicle's previous-frame run lies above
// that top, or only beside the box.
TEST(CreateTargetNear, AnUnlabelledTargetNeedsATowardsLaneAndPreviousMotionAboveIt) {
    struct Case {
        const char* name;
        int32_t x0, x1;
        bool labelled;
        int32_t previousBand;
        int32_t targets;
    };
    for (const Case& c : {Case{"towards lane", 8, 23, false, 15, 1},
                          Case{"towards lane, previous motion beside it", 8, 23, false, 18, 0},
                          Case{"away lane", 40, 55, false, 15, 0},
                          Case{"labelled in an away lane", 40, 55, true, 15, 1}}) {
        SCOPED_TRACE(c.name);
        TrackerFixture f;
        for (int32_t band = 17; band <= 20; ++band) {
            TrackerFixture::AddRun(f.input.moving, band, c.x0, c.x1);
        }
        TrackerFixture::AddRun(f.input.movingPrev, c.previousBand, c.x0, c.x1);
        MoveMagnitudeRows(f, 5, 1);
        f.tracker.CreateTargetNear(c.x0, c.x1, 20, c.labelled);
        ASSERT_EQ(f.tracker.targets.Count(), c.targets);
        if (c.targets == 1) {
            const VehicleTarget& t = *f.tracker.targets.begin();
            EXPECT_EQ(t.segments[0].top, 17);
        }
    }
}

TEST(LightPairOver, ReadsOnlyTheEntriesBelowTheCount) {
    TrackerFixture f;
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 20, 30, 14, 22});
    f.lights.count = 1;
    f.lights.entries[0] = {64, 80, 15 * 8, 0};
    f.lights.entries[1] = {40, 56, 15 * 8, 0};
    EXPECT_FALSE(f.tracker.LightPairOverNear(t))
        << "the pair over it is left from an earlier frame";
    f.lights.count = 2;
    EXPECT_TRUE(f.tracker.LightPairOverNear(t));

    // A moving run in an away lane makes no vehicle under a pair past the count (0 here).
    TrackerFixture g;
    TrackerFixture::AddRun(g.input.moving, 8, 40, 55, 2);
    TrackerFixture::AddRun(g.labelled.moving, 8, 40, 55, 2);
    TrackerFixture::AddRun(g.input.movingPrev, 10, 40, 55, 2);
    MoveMagnitudeRows(g, 6, 0);
    g.lights.entries[0] = {84, 106, 9 * 8, 3.0f};
    g.tracker.StartTargetsFar();
    EXPECT_EQ(g.tracker.targets.Count(), 0);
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

// A Complete target 20..30 over bands 18..22 and one labelled moving run: the near form looks for
// label 2, the far form for label 1. Bands 6 and 22 count, 5 and 23 do not; five columns over the
// target count, four do not. An unlabelled run takes the label of the first labelled run of its
// band that shares a column with it.
TEST(OppositeLabel, NeedsMoreThanFourColumnsOverTheTargetInBands6To22) {
    struct Case {
        int32_t band;
        int32_t start, end;
        bool counted;
    };
    for (const Case& c : std::vector<Case>{{5, 20, 30, false},
                                           {6, 20, 30, true},
                                           {22, 20, 30, true},
                                           {23, 20, 30, false},
                                           {12, 27, 40, false},
                                           {12, 26, 40, true}}) {
        for (const int32_t label : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "band " << c.band << ", run " << c.start << ".."
                                              << c.end << ", label " << label);
            TrackerFixture f;
            const VehicleTarget& t = PlaceTarget(f, {1, kComplete, 20, 30, 18, 22});
            TrackerFixture::AddRun(f.input.moving, c.band, c.start, c.end, label);
            EXPECT_EQ(f.tracker.OppositeLabelNear(t), c.counted && label == 2);
            EXPECT_EQ(f.tracker.OppositeLabelFar(t), c.counted && label == 1);
        }
    }

    TrackerFixture f;
    const VehicleTarget& t = PlaceTarget(f, {1, kComplete, 20, 30, 18, 22});
    TrackerFixture::AddRun(f.input.moving, 10, 27, 40, 2);
    TrackerFixture::AddRun(f.input.moving, 10, 22, 26, 0);
    EXPECT_FALSE(f.tracker.OppositeLabelNear(t)) << "the label-2 run only touches it";
    TrackerFixture::AddRun(f.input.moving, 11, 27, 40, 2);
    TrackerFixture::AddRun(f.input.moving, 11, 22, 27, 0);
    EXPECT_TRUE(f.tracker.OppositeLabelNear(t)) << "the label-2 run shares column 27";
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

struct ChainCase {
    const char* name;
    int32_t top, bottom;
    std::vector<PlacedRun> motion;
    bool reaches;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class ChainReach : public ::testing::TestWithParam<ChainCase> {};

// The target spans columns 20..28 in lane 0, which goes away from the camera; only the last
// band of each chain reaches lane 1.
TEST_P(ChainReach, RunsUpToBandOneAndDownToTheLastBand) {
    TrackerFixture f(2, {0, 1});
    const ChainCase& c = GetParam();
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 20, 28, c.top, c.bottom});
    for (const PlacedRun& r : c.motion) {
        TrackerFixture::AddRun(f.input.motion, r.band, r.start, r.end);
    }
    EXPECT_EQ(f.tracker.ChainReachesLaneNear(t), c.reaches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainReach,
    ::testing::Values(
        ChainCase{"UpThroughBandOne", 4, 8, {{3, 20, 28, 0}, {2, 20, 28, 0}, {1, 25, 40, 0}}, true},
        ChainCase{"UpFromATopInBandTwo", 2, 8, {{1, 25, 40, 0}}, true},
        ChainCase{
            "BandZeroIsNotRead", 3, 8, {{2, 20, 28, 0}, {1, 20, 28, 0}, {0, 25, 40, 0}}, false},
        ChainCase{"DownThroughTheLastBand", 4, 21, {{22, 20, 28, 0}, {23, 25, 40, 0}}, true}),
    [](const auto& info) { return info.param.name; });

TEST(ChainReachesLane, ABandWithoutATouchingRunBelowEndsItFalse) {
    TrackerFixture f(2, {0, 1});
    VehicleTarget& t = PlaceTarget(f, {1, kEntering, 20, 28, 18, 20});
    TrackerFixture::AddRun(f.input.motion, 22, 20, 40);
    EXPECT_FALSE(f.tracker.ChainReachesLaneNear(t)) << "band 21 holds no run";
}

}  // namespace
