// Shadow regions: laid behind each new target along the lean, moved on with half its speed,
// removed once they leave the road's middle, and marking later targets of their direction.
#include <gtest/gtest.h>

#include <algorithm>

#include "tracker_fixture.h"

namespace {

// A target whose segment 0 is the quadrilateral from [topLeft, topRight] at band top to
// [bottomLeft, bottomRight] at band bottom.
VehicleTarget Quad(int32_t top, int32_t bottom, int32_t topLeft, int32_t topRight,
                   int32_t bottomLeft, int32_t bottomRight, int32_t direction = 1,
                   float shift = 8.0f) {
    VehicleTarget t;
    MakeBlank(t);
    TargetSegment& s = t.segments[0];
    s.top = top;
    s.bottom = bottom;
    s.topLeft = topLeft;
    s.topRight = topRight;
    s.bottomLeft = bottomLeft;
    s.bottomRight = bottomRight;
    s.left = std::min(topLeft, bottomLeft);
    s.right = std::max(topRight, bottomRight);
    s.length = bottom - top + 1;
    t.direction = direction;
    t.shift = shift;
    t.segmentCount = 1;
    return t;
}

VehicleTarget Box(int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t direction = 1,
                  float shift = 8.0f) {
    return Quad(top, bottom, left, right, left, right, direction, shift);
}

ShadowRegion Region(int32_t top, int32_t bottom, int32_t left, int32_t right,
                    int32_t direction = 1) {
    ShadowRegion r{};
    r.top = top;
    r.bottom = bottom;
    r.topLeft = r.bottomLeft = left;
    r.topRight = r.bottomRight = right;
    r.direction = direction;
    r.step = 1;
    r.topPos = top;
    r.bottomPos = bottom;
    return r;
}

const ShadowRegion& OnlyRegion(const C_VehicleTracker& tracker) {
    return *tracker.shadows.begin();
}

}  // namespace

TEST(ShadowRegions, NearRegionRunsFromTheTargetBackToTheFarZoneAndMovesOnUntilItPassesTheEnd) {
    TrackerFixture f;
    f.tracker.AddShadowNear(Box(16, 20, 10, 25, 1, 17.9f));
    ASSERT_EQ(f.tracker.shadows.Count(), 1);
    const ShadowRegion& r = OnlyRegion(f.tracker);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(r.step, 8);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.topLeft, 10);
    EXPECT_EQ(r.bottomLeft, 10);
    EXPECT_EQ(r.topRight, 25);
    EXPECT_EQ(r.bottomRight, 25);

    f.tracker.MoveShadowsNear();
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 21);
    // Its top reaches 22 after 16 calls and passes it in the 17th.
    for (int call = 2; call <= 16; ++call) {
        f.tracker.MoveShadowsNear();
    }
    ASSERT_EQ(f.tracker.shadows.Count(), 1);
    EXPECT_EQ(r.top, 22);
    f.tracker.MoveShadowsNear();
    EXPECT_EQ(f.tracker.shadows.Count(), 0);
}

TEST(ShadowRegions, FarRegionRunsFromTheTargetToTheNearZoneAndIsRemovedWhenItsBottomPassesSix) {
    TrackerFixture f;
    f.tracker.AddShadowFar(Box(8, 12, 40, 55, 0, 16.0f));
    const ShadowRegion& r = OnlyRegion(f.tracker);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.bottom, 22);
    EXPECT_EQ(r.direction, 0);
    EXPECT_EQ(r.topLeft, 40);
    EXPECT_EQ(r.topRight, 55);

    f.tracker.MoveShadowsFar();
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 21);
    for (int call = 2; call <= 16; ++call) {
        f.tracker.MoveShadowsFar();
    }
    ASSERT_EQ(f.tracker.shadows.Count(), 1);
    EXPECT_EQ(r.bottom, 6);
    EXPECT_EQ(r.top, -8);  // nothing indexes by it
    f.tracker.MoveShadowsFar();
    EXPECT_EQ(f.tracker.shadows.Count(), 0);
}

TEST(ShadowRegions, EachSideMovesRegionsOfItsOwnDirectionOnly) {
    TrackerFixture f;
    f.tracker.AddShadowNear(Box(18, 20, 10, 20, 1, 16.0f));
    f.tracker.AddShadowFar(Box(8, 10, 40, 50, 0, 16.0f));
    f.tracker.MoveShadowsNear();
    auto it = f.tracker.shadows.begin();
    EXPECT_EQ((*it).top, 7);
    EXPECT_EQ((*++it).top, 8);
    f.tracker.MoveShadowsFar();
    it = f.tracker.shadows.begin();
    EXPECT_EQ((*it).top, 7);
    EXPECT_EQ((*++it).top, 7);
}

TEST(ShadowRegions, StepIsHalfTheTruncatedShiftAndAtLeastOneRow) {
    struct Case {
        float shift;
        int32_t step;
    };
    for (const Case c : {Case{0.0f, 1}, Case{1.9f, 1}, Case{3.9f, 1}, Case{4.0f, 2}, Case{5.99f, 2},
                         Case{17.9f, 8}}) {
        TrackerFixture f;
        f.tracker.AddShadowNear(Box(20, 20, 10, 20, 1, c.shift));
        EXPECT_EQ(OnlyRegion(f.tracker).step, c.step) << c.shift;
    }
}

TEST(ShadowRegions, RegionWithStepOneMovesAnEighthOfABandPerCall) {
    TrackerFixture f;
    f.tracker.AddShadowNear(Box(20, 20, 10, 20, 1, 3.0f));
    const ShadowRegion& r = OnlyRegion(f.tracker);
    for (int call = 1; call <= 7; ++call) {
        f.tracker.MoveShadowsNear();
    }
    EXPECT_EQ(r.top, 6);
    EXPECT_DOUBLE_EQ(r.topPos, 6.875);
    f.tracker.MoveShadowsNear();
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 21);
}

TEST(ShadowRegions, WalkTakesTheLeanOfTheBandItEnters) {
    // Near: from band 20 up to band 6, the first step reads band 19. The entries of band 20,
    // the band left behind, must not count.
    TrackerFixture near;
    near.SetLean(20, 40, -10);
    near.SetLean(20, 50, 10);
    near.SetLean(19, 40, -3);
    near.SetLean(19, 50, 2);
    near.SetLean(6, 37, -1);
    near.tracker.AddShadowNear(Box(18, 20, 40, 50));
    EXPECT_EQ(OnlyRegion(near.tracker).topLeft, 36);
    EXPECT_EQ(OnlyRegion(near.tracker).topRight, 52);

    // Far: from band 8 down to band 22, the first step reads band 9, the last band 22.
    TrackerFixture far;
    far.SetLean(8, 40, 10);
    far.SetLean(9, 40, 3);
    far.SetLean(9, 50, -2);
    far.SetLean(22, 37, 1);
    far.tracker.AddShadowFar(Box(8, 10, 40, 50, 0));
    EXPECT_EQ(OnlyRegion(far.tracker).topLeft, 36);
    EXPECT_EQ(OnlyRegion(far.tracker).bottomRight, 52);
}

TEST(ShadowRegions, SpanNeverShrinksBelowTheTargetsOwn) {
    TrackerFixture f;
    f.SetLean(19, 40, 5);   // left side moves right
    f.SetLean(19, 50, -5);  // right side moves left
    f.tracker.AddShadowNear(Box(18, 20, 40, 50));
    EXPECT_EQ(OnlyRegion(f.tracker).topLeft, 40);
    EXPECT_EQ(OnlyRegion(f.tracker).topRight, 50);
}

// A steep lean carries the sides off the road within a few bands; each side is held at the
// edge and every lookup stays inside the table (the sanitizer build checks the reads).
TEST(ShadowRegions, SteepLeanAtARoadEdgeHoldsTheSidesAtTheEdge) {
    struct Case {
        int32_t lean;
        int32_t direction;
        int32_t left, right;
        int32_t regionLeft, regionRight;
    };
    const Case cases[] = {
        {-9, 1, 2, 12, 0, 12},    // near, pushed off the left edge
        {9, 1, 20, 30, 20, 31},   // near, pushed off the right edge
        {9, 0, 2, 12, 0, 12},     // far, pushed off the left edge
        {-9, 0, 20, 30, 20, 31},  // far, pushed off the right edge
        {-40, 1, 0, 31, 0, 31},   // the whole road, both sides off the left edge
        {40, 0, 0, 31, 0, 31},
    };
    for (const Case& c : cases) {
        TrackerFixture f(1, {1});
        std::fill(f.lean.begin(), f.lean.end(), c.lean);
        if (c.direction == 1) {
            f.tracker.AddShadowNear(Box(20, 22, c.left, c.right, 1));
        } else {
            f.tracker.AddShadowFar(Box(6, 8, c.left, c.right, 0));
        }
        const ShadowRegion& r = OnlyRegion(f.tracker);
        EXPECT_EQ(r.topLeft, c.regionLeft) << c.lean << " " << c.direction;
        EXPECT_EQ(r.topRight, c.regionRight) << c.lean << " " << c.direction;
        EXPECT_EQ(r.bottomLeft, c.regionLeft);
        EXPECT_EQ(r.bottomRight, c.regionRight);
    }
}

TEST(ShadowRegions, FullPoolLaysNoRegion) {
    TrackerFixture f;
    for (int i = 0; i < ShadowList::kCapacity; ++i) {
        f.tracker.AddShadowNear(Box(20, 20, 10, 20));
    }
    f.tracker.AddShadowFar(Box(8, 8, 40, 50, 0));
    EXPECT_EQ(f.tracker.shadows.Count(), ShadowList::kCapacity);
    for (const ShadowRegion& r : f.tracker.shadows) {
        EXPECT_EQ(r.direction, 1);
    }
}

TEST(ShadowRegions, TargetIsHitWhenHalfItsWidthLiesInsideAtSomeBand) {
    struct Case {
        const char* what;
        ShadowRegion region;
        VehicleTarget target;
        bool hit;
    };
    const Case cases[] = {
        // One band [10, 15]: width 5, half 2 rounded toward zero.
        {"one band, two columns inside", Region(6, 20, 0, 11), Box(12, 12, 10, 15), true},
        {"one band, one column inside", Region(6, 20, 0, 10), Box(12, 12, 10, 15), false},
        {"bands that merely touch", Region(6, 20, 0, 30), Box(21, 22, 10, 20), true},
        {"one band apart", Region(6, 20, 0, 30), Box(22, 23, 10, 20), false},
        {"columns apart", Region(6, 20, 0, 9), Box(12, 14, 11, 20), false},
        {"flat region", Region(12, 12, 0, 30), Box(12, 14, 10, 20), false},
        // A slanted target: at band 10 it is [30, 40], at band 14 [0, 10]; only its lower
        // bands lie in the region.
        {"slanted, lower bands inside", Region(6, 20, 0, 12), Quad(10, 14, 30, 40, 0, 10), true},
        {"slanted, less than half at every band", Region(6, 20, 0, 4), Quad(10, 14, 30, 40, 0, 12),
         false},
    };
    TrackerFixture f;
    for (const Case& c : cases) {
        EXPECT_EQ(f.tracker.ShadowHitsTarget(c.region, c.target), c.hit) << c.what;
    }
}

TEST(ShadowRegions, NewTargetIsMarkedOnlyByRegionsOfItsDirection) {
    TrackerFixture f;
    f.tracker.AddShadowNear(Box(18, 20, 10, 40, 1));
    f.tracker.AddShadowFar(Box(8, 10, 50, 60, 0));

    VehicleTarget nearUnderNear = Box(12, 14, 15, 30, 1);
    f.tracker.MarkOccludedNear(nearUnderNear);
    EXPECT_EQ(nearUnderNear.occluded, 1);

    VehicleTarget farUnderNear = Box(12, 14, 15, 30, 0);
    f.tracker.MarkOccludedFar(farUnderNear);
    EXPECT_EQ(farUnderNear.occluded, 0);

    VehicleTarget nearUnderFar = Box(14, 16, 50, 60, 1);
    f.tracker.MarkOccludedNear(nearUnderFar);
    EXPECT_EQ(nearUnderFar.occluded, 0);

    VehicleTarget farUnderFar = Box(14, 16, 50, 60, 0);
    f.tracker.MarkOccludedFar(farUnderFar);
    EXPECT_EQ(farUnderFar.occluded, 1);
}
