// Narrow-target suppression: a new narrow target lying mostly on another one is followed but not
// reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

struct Placed {
    int32_t top, bottom, left, right;
    int32_t state = kEntering;
    int32_t direction = 1;
};

VehicleTarget& Place(TrackerFixture& f, const Placed& p) {
    VehicleTarget& t = *f.tracker.targets.Append();
    t.state = p.state;
    t.direction = p.direction;
    TargetSegment& s = t.segments[0];
    s.top = p.top;
    s.bottom = p.bottom;
    s.left = s.topLeft = s.bottomLeft = p.left;
    s.right = s.topRight = s.bottomRight = p.right;
    s.length = p.bottom - p.top + 1;
    return t;
}

}  // namespace

TEST(NarrowSuppression, NarrowEnteringTargetOnMoreThanHalfOfAnotherGoesToFollowing) {
    struct Case {
        const char* what;
        Placed narrow;
        Placed other;
        int32_t state;
    };
    // Narrow target over bands 10..14 (half its length 2) and columns [10, 24] (half its width 7).
    const Case cases[] = {
        {"15 columns wide, lying on the other", {10, 14, 10, 24}, {8, 16, 5, 40}, kFollowing},
        {"16 columns wide", {10, 14, 10, 25}, {8, 16, 5, 40}, kEntering},
        {"Growing", {10, 14, 10, 24, kGrowing}, {8, 16, 5, 40}, kGrowing},
        {"Following stays so", {10, 14, 10, 24, kFollowing}, {8, 16, 5, 40}, kFollowing},
        {"three bands shared", {10, 14, 10, 24}, {12, 20, 5, 40}, kFollowing},
        {"two bands shared", {10, 14, 10, 24}, {13, 20, 5, 40}, kEntering},
        {"eight columns shared", {10, 14, 10, 24}, {8, 16, 17, 40}, kFollowing},
        {"seven columns shared", {10, 14, 10, 24}, {8, 16, 18, 40}, kEntering},
        {"other of the other direction, Leaving",
         {10, 14, 10, 24},
         {8, 16, 5, 40, kLeaving, 0},
         kFollowing},
        {"narrow target of direction 0",
         {10, 14, 10, 24, kEntering, 0},
         {8, 16, 5, 40},
         kFollowing},
    };
    for (const Case& c : cases) {
        TrackerFixture f;
        VehicleTarget& narrow = Place(f, c.narrow);
        const VehicleTarget& other = Place(f, c.other);
        const int32_t otherState = other.state;
        f.tracker.SuppressNarrowTargets();
        EXPECT_EQ(narrow.state, c.state) << c.what;
        EXPECT_EQ(other.state, otherState) << c.what;
    }
}

TEST(NarrowSuppression, LoneNarrowTargetIsLeftAlone) {
    TrackerFixture f;
    const VehicleTarget& t = Place(f, {10, 14, 10, 20});
    f.tracker.SuppressNarrowTargets();
    EXPECT_EQ(t.state, kEntering);
}

// A target suppressed earlier in the same pass still counts: two narrow targets lying on each
// other both go to Following.
TEST(NarrowSuppression, TwoNarrowTargetsOnEachOtherBothGoToFollowing) {
    TrackerFixture f;
    const VehicleTarget& first = Place(f, {10, 14, 10, 20});
    const VehicleTarget& second = Place(f, {10, 14, 12, 22});
    const VehicleTarget& apart = Place(f, {10, 14, 40, 50});
    f.tracker.SuppressNarrowTargets();
    EXPECT_EQ(first.state, kFollowing);
    EXPECT_EQ(second.state, kFollowing);
    EXPECT_EQ(apart.state, kEntering);
}

// A long vehicle driving away covers the near zone; a narrow leading edge on it, towards the
// camera, makes a target that is suppressed in the call of its creation. Unsuppressed, it would
// be reported as soon as its far end passes band 18; suppressed, never.
TEST(NarrowSuppression, SuppressedTargetIsNeverReported) {
    TrackerFixture f;
    PlaceTarget(f, {0, kFollowing, 30, 60, 8, 22});
    NearLeadingEdge(f, 40, 53);
    for (int32_t band = 16; band <= 22; ++band) {
        TrackerFixture::AddRun(f.input.negEdgeWeak, band, 40, 53);
        TrackerFixture::AddRun(f.input.moving, band, 40, 53, 1);
    }
    f.tracker.readyCalls = 8;
    f.tracker.StartTargetsNear();
    ASSERT_EQ(f.tracker.targets.Count(), 2);
    const VehicleTarget& narrow = *++f.tracker.targets.begin();
    ASSERT_EQ(narrow.state, kEntering);
    f.tracker.SuppressNarrowTargets();
    EXPECT_EQ(narrow.state, kFollowing);
    for (int call = 0; call < 30 && f.tracker.targets.Count() == 2; ++call) {
        // The vehicle moves on towards the camera: its far end passes band after band.
        f.input.moving.ClearCounts();
        f.input.negEdgeWeak.ClearCounts();
        for (int32_t band = std::min(17 + call, 22); band <= 22; ++band) {
            TrackerFixture::AddRun(f.input.negEdgeWeak, band, 40, 53);
            TrackerFixture::AddRun(f.input.moving, band, 40, 53, 1);
        }
        f.tracker.StepTargetsNear();
        f.tracker.SuppressNarrowTargets();
        VehicleEventList events{};
        f.tracker.GetEvents(events);
        EXPECT_EQ(events.count, 0) << call;
        EXPECT_NE(narrow.state, kComplete) << call;
    }
}
