// The first box of a new target: how far it grows, what trims it, its evidence and its state.
#include <gtest/gtest.h>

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

// The right side follows the lean; a moving run that only grazes the window from the right in
// band 14 (trimming reaches three bands beyond the growth) holds the box's right end back.
class NearTrimming : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(NearTrimming, ReachesThreeBandsBeyondTheGrowth) {
    TrackerFixture f;
    f.SetLean(22, 30, 2);
    for (int32_t band = 17; band <= 21; ++band) {
        TrackerFixture::AddRun(f.input.moving, band, 20, 40);
    }
    TrackerFixture::AddRun(f.input.moving, GetParam().first, 31, 45);
    const VehicleTarget& t = NewNear(f, 20, 30, 22);
    EXPECT_EQ(t.rightOnLean, 1);
    EXPECT_EQ(t.segments[0].right, GetParam().second);
    EXPECT_EQ(t.segments[0].topRight, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Bands, NearTrimming,
                         ::testing::Values(std::make_pair(14, 31), std::make_pair(13, 32)));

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
