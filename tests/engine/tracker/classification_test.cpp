// Vehicle classes from the length of completed targets, the tall test and the sub-classes of
// short targets at creation.
#include <gtest/gtest.h>

#include <vector>

#include "tracker_fixture.h"

namespace {

// Segment 0 of a target over bands top..bottom and columns left..right.
TargetSegment Box(int32_t top, int32_t bottom, int32_t left, int32_t right) {
    TargetSegment s{};
    s.top = top;
    s.bottom = bottom;
    s.left = left;
    s.right = right;
    return s;
}

// A class no rule gives, to tell a class left unchanged from one set.
constexpr int32_t kEarlierClass = 7;

struct ClassCase {
    int32_t direction;
    int32_t length;  // bands
    double lengthExact;
    int32_t tall;
    int32_t subClass;
    int32_t vehicleClass;  // expected
    int32_t state;         // expected
};

TEST(TrackerClassification, ClassesFromLengthTallnessAndSubClass) {
    const ClassCase cases[] = {
        // Near: lengthExact decides.
        {1, 9, 9.0, 0, 0, kEarlierClass, kComplete},
        {1, 9, 4.5, 1, 0, kEarlierClass, kComplete},
        {1, 10, 9.5, 1, 0, 2, kComplete},
        {1, 11, 11.0, 0, 0, 4, kComplete},
        {1, 12, 12.0, 0, 0, 3, kComplete},
        {1, 12, 12.0, 1, 0, 4, kComplete},
        {1, 15, 15.0, 0, 0, 3, kComplete},
        {1, 15, 15.0, 1, 0, 5, kComplete},
        {1, 25, 25.0, 0, 0, 3, kComplete},
        {1, 26, 25.5, 0, 0, 5, kComplete},
        {1, 4, 3.5, 0, 0, kEarlierClass, kFollowing},
        {1, 4, 4.0, 0, 1, 1, kComplete},
        {1, 4, 3.5, 0, 2, 1, kComplete},
        {1, 9, 4.0, 0, 0, kEarlierClass, kFollowing},  // the integer length plays no part
        // Far: the integer length picks the range, lengthExact the class.
        {0, 10, 8.7, 0, 0, 5, kComplete},
        {0, 9, 12.3, 0, 0, kEarlierClass, kComplete},
        {0, 20, 20.0, 0, 0, 5, kComplete},
        {0, 10, 10.5, 0, 0, 2, kComplete},
        {0, 11, 11.5, 1, 0, 4, kComplete},
        {0, 13, 13.0, 0, 0, 3, kComplete},
        {0, 13, 13.0, 1, 0, 4, kComplete},
        {0, 15, 15.0, 1, 0, 5, kComplete},
        {0, 5, 3.0, 0, 0, kEarlierClass, kComplete},
        {0, 4, 4.0, 0, 0, kEarlierClass, kFollowing},
        {0, 4, 9.9, 0, 2, 1, kComplete},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "direction " << c.direction << " length " << c.length << " exact "
                     << c.lengthExact << " tall " << c.tall << " sub-class " << c.subClass);
        TrackerFixture f;
        VehicleTarget* t = f.AddTarget(c.direction, kComplete, 4, 20, 8, 8 + c.length - 1);
        ASSERT_NE(t, nullptr);
        t->segments[0].lengthExact = c.lengthExact;
        t->tall = c.tall;
        t->subClass = c.subClass;
        t->vehicleClass = kEarlierClass;
        f.tracker.ClassifyNear();
        f.tracker.ClassifyFar();
        EXPECT_EQ(t->vehicleClass, c.vehicleClass);
        EXPECT_EQ(t->state, c.state);
    }
}

// Each classifier takes only Complete targets of its own direction.
TEST(TrackerClassification, OnlyCompleteTargetsOfTheClassifiersDirection) {
    TrackerFixture f;
    VehicleTarget* growing = f.AddTarget(1, kGrowing, 4, 20, 8, 18);
    VehicleTarget* far = f.AddTarget(0, kComplete, 40, 60, 8, 18);
    VehicleTarget* near = f.AddTarget(1, kComplete, 4, 20, 8, 18);
    ASSERT_TRUE(growing && far && near);
    for (VehicleTarget* t : {growing, far, near}) {
        t->segments[0].lengthExact = 10.0;
    }
    f.tracker.ClassifyNear();
    EXPECT_EQ(growing->vehicleClass, 1);
    EXPECT_EQ(far->vehicleClass, 1);
    EXPECT_EQ(near->vehicleClass, 2);
    f.tracker.ClassifyFar();
    EXPECT_EQ(growing->vehicleClass, 1);
    EXPECT_EQ(far->vehicleClass, 2);
}

struct TallCase {
    const char* what;
    std::vector<int32_t> posEdgeBands;  // bands holding a posEdge run over the target
    std::vector<int32_t> negEdgeBands;
    bool tall;
};

// A near target over columns 10..30 with its bottom at band 20: bands 17 down to 10 are scanned.
TEST(TrackerClassification, TallNearFromEdgeGroupsAboveTheBottom) {
    const TallCase cases[] = {
        {"one group ending at bottom - 6", {17, 16, 15, 14}, {}, true},
        {"one group ending at bottom - 5", {17, 16, 15}, {}, false},
        {"one group high up", {13, 12}, {}, true},
        {"two groups bridged by a negEdge run", {17, 16, 13, 12}, {15}, true},
        {"two groups, a negEdge run on the second", {17, 16, 13, 12}, {13}, true},
        {"two groups, no bridge", {17, 16, 13, 12}, {}, false},
        {"two groups, the negEdge run beyond the second's start", {17, 16, 13, 12}, {12}, false},
        {"the second group running to the end of the scan", {17, 16, 11, 10}, {14}, true},
        {"a third group is not collected", {17, 15, 13, 11}, {12}, false},
        {"none", {}, {15}, false},
    };
    for (const TallCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerFixture f;
        for (const int32_t b : c.posEdgeBands) {
            TrackerFixture::AddRun(f.input.posEdge, b, 5, 19);  // shares 10 columns
        }
        for (const int32_t b : c.negEdgeBands) {
            TrackerFixture::AddRun(f.input.negEdge, b, 21, 40);
        }
        VehicleTarget t{};
        t.segments[0] = Box(18, 20, 10, 30);
        f.tracker.TestTallNear(t);
        EXPECT_EQ(t.tall, c.tall ? 1 : 0);
    }
}

TEST(TrackerClassification, TallNearNeedsTenSharedColumnsAndOnlySetsTheFlag) {
    TrackerFixture f;
    for (int32_t b = 17; b >= 10; --b) {
        TrackerFixture::AddRun(f.input.posEdge, b, 22, 40);  // shares 9 columns
    }
    VehicleTarget t{};
    t.segments[0] = Box(18, 20, 10, 30);
    f.tracker.TestTallNear(t);
    EXPECT_EQ(t.tall, 0);
    t.tall = 1;
    f.tracker.TestTallNear(t);
    EXPECT_EQ(t.tall, 1);
    // Near the top of the grid the scan reaches past band 0 and reads nothing there.
    t.tall = 0;
    t.segments[0].bottom = 4;
    f.tracker.TestTallNear(t);
    EXPECT_EQ(t.tall, 0);
}

struct SubClassCase {
    const char* what;
    int32_t bands;      // bands of the six that hold a motion run over the target
    int32_t widths[6];  // of each band's run
    int32_t subClass;
};

TEST(TrackerClassification, SubClassFromTheBandsWithMotionOverTheTarget) {
    const SubClassCase cases[] = {
        {"2 bands", 2, {10, 10}, 0},
        {"3 narrow", 3, {10, 10, 14}, 1},
        {"3, one wide", 3, {10, 15, 10}, 2},
        {"4 narrow", 4, {10, 10, 10, 10}, 1},
        {"4 wide", 4, {15, 15, 15, 15}, 2},
        {"5 narrow", 5, {10, 10, 10, 10, 10}, 2},
        {"6 narrow", 6, {10, 10, 10, 10, 10, 10}, 2},
    };
    for (const SubClassCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerFixture f;
        // Near: bands 20 down to 15; far: bands 7 up to 12. Both over columns 10..30.
        VehicleTarget near{};
        near.segments[0] = Box(18, 20, 10, 30);
        VehicleTarget far{};
        far.segments[0] = Box(7, 9, 10, 30);
        for (int32_t i = 0; i < c.bands; ++i) {
            TrackerFixture::AddRun(f.input.motion, 20 - i, 12, 12 + c.widths[i]);
            TrackerFixture::AddRun(f.input.motion, 7 + i, 12, 12 + c.widths[i]);
        }
        EXPECT_EQ(f.tracker.SubClassNear(near), c.subClass);
        EXPECT_EQ(f.tracker.SubClassFar(far), c.subClass);
    }
}

// A run sharing exactly half its width counts for the far sub-class, not for the near one; only
// the first counting run of a band gives its width; bands outside the six do not count.
TEST(TrackerClassification, SubClassBoundaries) {
    TrackerFixture f;
    VehicleTarget near{};
    near.segments[0] = Box(18, 20, 10, 30);
    VehicleTarget far{};
    far.segments[0] = Box(7, 9, 10, 30);
    for (const int32_t b : {20, 19, 18, 7, 8, 9}) {
        TrackerFixture::AddRun(f.input.motion, b, 25, 37);  // width 12, shares 6
    }
    EXPECT_EQ(f.tracker.SubClassNear(near), 0);
    EXPECT_EQ(f.tracker.SubClassFar(far), 1);

    TrackerFixture g;
    for (const int32_t b : {20, 19, 18, 17}) {
        TrackerFixture::AddRun(g.input.motion, b, 12, 22);  // counts, narrow
        TrackerFixture::AddRun(g.input.motion, b, 0, 40);   // counts too, but comes second
    }
    TrackerFixture::AddRun(g.input.motion, 14, 12, 22);  // the seventh band up
    EXPECT_EQ(g.tracker.SubClassNear(near), 1);
}

struct ReleaseCase {
    const char* what;
    int32_t state;
    int32_t band;  // of a moving run, -1 for none
    int32_t start, end;
    int32_t stateAfter;
};

// A short new target over columns 10..30 and bands 16..20: Following lets it go unless a moving
// run beside it or much wider than its share of it suggests something larger.
TEST(TrackerClassification, ReleaseUnlessMovingRunsSuggestALargerVehicle) {
    const ReleaseCase cases[] = {
        {"following, no run", kFollowing, -1, 0, 0, kEntering},
        {"following, a run beside it above", kFollowing, 13, 35, 40, kFollowing},
        {"following, a run 8 columns away", kFollowing, 13, 39, 45, kEntering},
        {"following, a run beyond the five bands", kFollowing, 10, 12, 28, kEntering},
        {"following, a run below it", kFollowing, 22, 12, 28, kFollowing},
        {"following, a run within, mostly over it", kFollowing, 18, 12, 28, kEntering},
        {"following, a wide run within", kFollowing, 18, 0, 40, kFollowing},
        {"entering, a run beside it", kEntering, 13, 35, 40, kEntering},
        {"waiting", kWaiting, 13, 35, 40, kEntering},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerFixture f;
        if (c.band >= 0) {
            TrackerFixture::AddRun(f.input.moving, c.band, c.start, c.end);
        }
        // Two bands of the near sub-class's six, three of the far one's.
        for (const int32_t b : {21, 20, 19}) {
            TrackerFixture::AddRun(f.input.motion, b, 12, 22);
        }
        VehicleTarget near{};
        near.state = c.state;
        near.segments[0] = Box(16, 20, 10, 30);
        VehicleTarget far = near;
        EXPECT_EQ(f.tracker.ReleaseAndSubClassNear(near), 0);
        EXPECT_EQ(near.state, c.stateAfter);
        EXPECT_EQ(f.tracker.ReleaseAndSubClassFar(far), 1);
        EXPECT_EQ(far.state, c.stateAfter);
    }
}

}  // namespace
