// The first box of a new target: how far it grows, what trims it, its evidence and its state.
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

VehicleTarget& NewNear(TrackerFixture& f, int32_t start, int32_t end, int32_t band) {
    VehicleTarget& t = *f.tracker.targets.Append();
    f.tracker.InitTargetNear(t, f.input.moving, start, end, band);
    return t;
}

VehicleTarget& NewFar(TrackerFixture& f, int32_t start, int32_t end, int32_t band) {
    VehicleTarget& t = *f.tracker.targets.Append();
    f.tracker.InitTargetFar(t, f.input.moving, start, end, band);
    return t;
}

TEST(InitTargetNear, GrowsFiveBandsUpAndFollowsWithoutEvidence) {
    TrackerFixture f;
    for (int32_t band = 16; band <= 21; ++band) {
        TrackerFixture::AddRun(f.input.moving, band, 20, 30);
    }
    const VehicleTarget& t = NewNear(f, 20, 30, 22);
    const TargetSegment& s = t.segments[0];
    EXPECT_EQ(s.top, 17) << "band 16 lies beyond the growth";
    EXPECT_EQ(s.bottom, 22);
    EXPECT_EQ(s.length, 6);
    EXPECT_EQ(s.lengthExact, 6.0);
    EXPECT_EQ(s.lengthAtCreation, 6);
    EXPECT_EQ(s.edgeEvidence, 0);
    EXPECT_EQ(t.direction, 1);
    EXPECT_EQ(t.mode, 1);
    EXPECT_EQ(t.vehicleClass, 1);
    EXPECT_EQ(t.extLeft, kNoColumn);
    EXPECT_EQ(t.splitLeft, kNoColumn);
    EXPECT_EQ(t.state, kFollowing);
    EXPECT_EQ(t.recheck, 1);
}

TEST(InitTargetNear, WeakEdgesInTheGrowthOrALightPairMakeItEntering) {
    TrackerFixture f;
    for (int32_t band = 17; band <= 21; ++band) {
        TrackerFixture::AddRun(f.input.moving, band, 20, 30);
    }
    TrackerFixture::AddRun(f.input.negEdgeWeak, 16, 20, 30);
    EXPECT_EQ(NewNear(f, 20, 30, 22).state, kFollowing) << "band 16 lies beyond the growth";
    TrackerFixture::AddRun(f.input.negEdgeWeak, 19, 20, 24);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 19, 26, 30);
    const VehicleTarget& t = NewNear(f, 20, 30, 22);
    EXPECT_EQ(t.segments[0].edgeEvidence, 1) << "one per band";
    EXPECT_EQ(t.state, kEntering);
    EXPECT_EQ(t.recheck, 0);

    TrackerFixture g;
    g.lights.count = 1;
    g.lights.entries[0] = {40, 56, 18 * 8, 0};
    EXPECT_EQ(NewNear(g, 20, 30, 22).state, kFollowing) << "a one-band target ends at 22";
    for (int32_t band = 17; band <= 21; ++band) {
        TrackerFixture::AddRun(g.input.moving, band, 20, 30);
    }
    const VehicleTarget& lit = NewNear(g, 20, 30, 22);
    EXPECT_EQ(lit.state, kEntering);
    EXPECT_EQ(lit.recheck, 0);
}

// The right side follows the lean (a near target's right end leans right going up, a far
// target's left end leans right going down), so the window reaches column 32; a moving run that
// only grazes it from the right in a band of the trimming, which reaches three bands beyond the
// growth, holds the box's right end back at the run's start. Both lanes come towards the camera,
// so that the unlabelled runs below a far target do not widen its sides before the growth.
struct TrimmingCase {
    const char* name;
    int32_t direction;
    int32_t creationBand;
    int32_t runBand;
    int32_t right;
};

void PrintTo(const TrimmingCase& c, std::ostream* os) {
    *os << c.name;
}

class TrimmingReach : public ::testing::TestWithParam<TrimmingCase> {};

TEST_P(TrimmingReach, EndsThreeBandsBeyondTheGrowth) {
    const TrimmingCase& c = GetParam();
    TrackerFixture f(2, {1, 1});
    const int32_t away = c.direction == 1 ? -1 : 1;
    if (c.direction == 1) {
        f.SetLean(c.creationBand, 30, 2);
    } else {
        f.SetLean(c.creationBand, 20, -2);
        f.SetLean(c.creationBand, 30, -2);
    }
    for (int32_t step = 1; step <= 5; ++step) {
        TrackerFixture::AddRun(f.input.moving, c.creationBand + away * step, 20, 40);
    }
    TrackerFixture::AddRun(f.input.moving, c.runBand, 31, 45);
    const VehicleTarget& t =
        c.direction == 1 ? NewNear(f, 20, 30, c.creationBand) : NewFar(f, 20, 30, c.creationBand);
    EXPECT_EQ(c.direction == 1 ? t.rightOnLean : t.leftOnLean, 1);
    EXPECT_EQ(t.segments[0].right, c.right);
    EXPECT_EQ(c.direction == 1 ? t.segments[0].topRight : t.segments[0].bottomRight, c.right);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimmingReach,
                         ::testing::Values(TrimmingCase{"NearLastBand", 1, 22, 14, 31},
                                           TrimmingCase{"NearBeyond", 1, 22, 13, 32},
                                           TrimmingCase{"EarlyThroughBandZero", 1, 6, 0, 31},
                                           TrimmingCase{"FarLastBand", 0, 8, 16, 31},
                                           TrimmingCase{"FarBeyond", 0, 8, 17, 32}),
                         [](const auto& info) { return info.param.name; });

// The mirror for the left side of a far target, which the right-side flag governs. A lean of 2 in
// the creation band 8 at column 20 walks the left end down to 18; at column 30 it sets the
// right-side flag and walks the right end in to 28. A run 5..19 in band 16, three bands beyond the
// growth, shares two columns with the window 18..28 and lies wholly left of the creating
// run 20..30: when the flag is set it holds the left end at its own end, 19; without the flag (no
// lean at column 30) the same run trims nothing and the box reaches 18.
TEST(InitTargetFar, TheRightSideFlagGovernsTheTrimmingOfTheLeftSide) {
    for (const auto& [lean30, rightOnLean, left] : {std::tuple{2, 1, 19}, std::tuple{0, 0, 18}}) {
        SCOPED_TRACE(::testing::Message() << "rightOnLean " << rightOnLean);
        TrackerFixture f(2, {1, 1});
        f.SetLean(8, 20, 2);
        f.SetLean(8, 30, lean30);
        for (int32_t band = 9; band <= 13; ++band) {
            TrackerFixture::AddRun(f.input.moving, band, 10, 30);
        }
        TrackerFixture::AddRun(f.input.moving, 16, 5, 19);
        const VehicleTarget& t = NewFar(f, 20, 30, 8);
        EXPECT_EQ(t.leftOnLean, 0);
        EXPECT_EQ(t.rightOnLean, rightOnLean);
        EXPECT_EQ(t.segments[0].bottom, 13);
        EXPECT_EQ(t.segments[0].left, left);
        EXPECT_EQ(t.segments[0].bottomLeft, left);
        EXPECT_EQ(t.segments[0].right, 30);
    }
}

// The left side follows the lean, which carries the walked span's left end from column 20 to 14
// over bands 21..19. A run in band 21 left of the walked span there (column 18) trims the window
// only when it shares a column with it; one that merely touches it is passed over.
TEST(InitTargetNear, ARunBesideTheTrimmingWindowIsPassedOver) {
    struct Case {
        const char* name;
        BandRun run;
        int32_t left;
    };
    for (const Case& c :
         {Case{"touching", {10, 17, 0}, 14}, Case{"one column over", {10, 18, 0}, 18}}) {
        SCOPED_TRACE(c.name);
        TrackerFixture f;
        f.SetLean(22, 20, -2);
        f.SetLean(21, 18, -2);
        f.SetLean(20, 16, -2);
        TrackerFixture::AddRun(f.input.moving, 21, c.run.start, c.run.end);
        for (int32_t band = 17; band <= 20; ++band) {
            TrackerFixture::AddRun(f.input.moving, band, 10, 30);
        }
        const VehicleTarget& t = NewNear(f, 20, 30, 22);
        EXPECT_EQ(t.leftOnLean, 1);
        EXPECT_EQ(t.segments[0].top, 17);
        EXPECT_EQ(t.segments[0].left, c.left);
    }
}

// Columns 32..63 go away from the camera: a near target there is wrong-way; it is followed,
// not reported, when a moving run over it was voted as going away.
TEST(InitTargetNear, AMovingRunVotedAwayDoesNotMoveTheTopAndFollowsAWrongWayTarget) {
    TrackerFixture f;
    for (int32_t band = 18; band <= 21; ++band) {
        TrackerFixture::AddRun(f.input.moving, band, 40, 50);
    }
    EXPECT_EQ(NewNear(f, 40, 50, 22).state, kEntering) << "wrong-way needs no evidence";
    TrackerFixture::AddRun(f.input.moving, 17, 40, 50, 2);
    const VehicleTarget& t = NewNear(f, 40, 50, 22);
    EXPECT_EQ(t.segments[0].top, 18);
    EXPECT_EQ(t.state, kFollowing);
}

// Lanes 1 and 2 (columns 32..95) go away from the camera.
TEST(InitTargetFar, AnAwayRunJustBelowWidensTheSideByAtMostALane) {
    TrackerFixture f(3, {1, 0, 0});
    TrackerFixture::AddRun(f.input.moving, 9, 40, 72, 2);
    const VehicleTarget& t = NewFar(f, 70, 80, 8);
    const TargetSegment& s = t.segments[0];
    EXPECT_EQ(s.left, 48);
    EXPECT_EQ(s.right, 80);
    EXPECT_EQ(s.top, 9);
    EXPECT_EQ(s.bottom, 9);
    EXPECT_EQ(s.length, 2);
    EXPECT_EQ(s.lengthExact, 2.0);
    EXPECT_EQ(s.lengthAtCreation, 2);
    EXPECT_EQ(t.direction, 0);
    EXPECT_EQ(t.state, kFollowing) << "no evidence";
    EXPECT_EQ(t.recheck, 0);

    TrackerFixture::AddRun(f.input.posEdgeWeak, 9, 50, 52);
    TrackerFixture::AddRun(f.input.posEdgeWeak, 9, 60, 62);
    const VehicleTarget& u = NewFar(f, 70, 80, 8);
    EXPECT_EQ(u.segments[0].edgeEvidence, 2) << "every weak run of the side bands counts";
    EXPECT_EQ(u.state, kEntering);
}

TEST(InitTargetFar, GrowsDownFiveBandsAndCountsOneWeakRunPerBand) {
    TrackerFixture f(3, {1, 0, 0});
    for (int32_t band = 7; band <= 16; ++band) {
        TrackerFixture::AddRun(f.input.moving, band, 70, 80);
    }
    TrackerFixture::AddRun(f.input.moving, 12, 60, 69, 1);
    TrackerFixture::AddRun(f.input.posEdgeWeak, 11, 72, 74);
    TrackerFixture::AddRun(f.input.posEdgeWeak, 11, 76, 78);
    const VehicleTarget& t = NewFar(f, 70, 80, 6);
    const TargetSegment& s = t.segments[0];
    EXPECT_EQ(s.top, 6);
    EXPECT_EQ(s.bottom, 11);
    EXPECT_EQ(s.length, 6);
    EXPECT_EQ(s.lengthExact, 6.0);
    EXPECT_EQ(s.edgeEvidence, 1);
    EXPECT_EQ(s.bottomLeft, 70);
    EXPECT_EQ(s.bottomRight, 80);
    EXPECT_EQ(t.state, kEntering);
}

// A far target's bottom span narrower than 15 columns is widened to the whole span. Here its
// free side is extrapolated from a moving run in the last growth band (13) that ends between the
// walked span, which the lean in band 9 pulls in by 4 columns, and the window.
TEST(InitTargetFar, ABottomSpanNarrowerThanFifteenColumnsTakesTheWholeSpan) {
    struct Case {
        const char* name;
        int32_t start, end;
        int32_t leanColumn, lean;
        BandRun run;
        int32_t bottomLeft, bottomRight;
    };
    for (const Case& c : {Case{"right side 15 wide", 43, 60, 60, 4, {43, 58, 0}, 43, 58},
                          Case{"right side 14 wide", 44, 60, 60, 4, {44, 58, 0}, 44, 60},
                          Case{"left side 15 wide", 40, 57, 40, -4, {42, 57, 0}, 42, 57},
                          Case{"left side 14 wide", 40, 56, 40, -4, {42, 56, 0}, 40, 56}}) {
        SCOPED_TRACE(c.name);
        TrackerFixture f;
        f.SetLean(9, c.leanColumn, c.lean);
        TrackerFixture::AddRun(f.input.moving, 13, c.run.start, c.run.end);
        const TargetSegment& s = NewFar(f, c.start, c.end, 8).segments[0];
        EXPECT_EQ(s.bottom, 13);
        EXPECT_EQ(s.left, c.start);
        EXPECT_EQ(s.right, c.end);
        EXPECT_EQ(s.bottomLeft, c.bottomLeft);
        EXPECT_EQ(s.bottomRight, c.bottomRight);
    }
}

// A node taken from the pool may hold anything: the initialisers set every field.
TEST(InitTarget, SetsEveryFieldWhateverTheNodeHeld) {
    for (const bool far : {false, true}) {
        SCOPED_TRACE(far ? "far" : "near");
        TrackerFixture blank(3, {1, 0, 0});
        TrackerFixture poisoned(3, {1, 0, 0});
        poisoned.tracker.SetTakenNodeFill(TakenNodeFill::kPoison);
        for (TrackerFixture* f : {&blank, &poisoned}) {
            f->SetLean(8, 40, -3);
            for (int32_t band = 7; band <= 21; ++band) {
                TrackerFixture::AddRun(f->input.moving, band, 36, 50);
            }
            TrackerFixture::AddRun(f->input.negEdgeWeak, 19, 36, 50);
            far ? NewFar(*f, 38, 48, 8) : NewNear(*f, 38, 48, 22);
        }
        ExpectSameFields(*blank.tracker.targets.begin(), *poisoned.tracker.targets.begin());
    }
}

}  // namespace
