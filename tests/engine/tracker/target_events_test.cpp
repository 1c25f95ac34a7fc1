// The vehicles of a call, the presence flags and the stop presence, from hand-made targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "tracker_fixture.h"

namespace {

constexpr uint32_t kReportingReadyCalls = 8;

// Lane 0 runs towards the camera, lane 1 away; a direction-1 target over lane 1 alone is
// wrong-way, and it is reported (with its speed negated) only with all of this set.
struct WrongWayCase {
    const char* what;
    int32_t left, right;
    int32_t edgeEvidence;
    int32_t occluded;
    int32_t confirmed;
    int32_t events;  // 0 or 1
    float speed;     // of the event
};

TEST(TrackerEvents, WrongWayTargetsNeedEveryConditionToBeReported) {
    const WrongWayCase cases[] = {
        {"right way", 4, 20, 0, 1, 0, 1, 1.5f},
        {"wrong way, every condition", 40, 55, 2, 0, 1, 1, -1.5f},
        {"centre strays towards the other lane", 32, 50, 2, 0, 1, 0, 0},
        {"too little evidence", 40, 55, 1, 0, 1, 0, 0},
        {"occluded", 40, 55, 2, 1, 1, 0, 0},
        {"not confirmed", 40, 55, 2, 0, 0, 0, 0},
        {"over both lanes by more than 5 columns", 20, 45, 0, 1, 0, 1, 1.5f},
        {"over lane 0 by only 5 columns", 27, 63, 2, 0, 1, 1, -1.5f},
    };
    for (const WrongWayCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerFixture f;
        f.tracker.readyCalls = kReportingReadyCalls;
        VehicleTarget* t = f.AddTarget(1, kComplete, c.left, c.right, 16, 20);
        ASSERT_NE(t, nullptr);
        t->speed = 1.5;
        t->segments[0].edgeEvidence = c.edgeEvidence;
        t->occluded = c.occluded;
        t->confirmed = c.confirmed;
        VehicleEventList events;
        f.tracker.GetEvents(events);
        ASSERT_EQ(events.count, c.events);
        if (c.events == 1) {
            EXPECT_EQ(events.entries[0].speed, c.speed);
        }
    }
}

// Opposite lanes both overlapped by more than 5 columns: never wrong-way, in either direction
// and whichever way the lanes run.
TEST(TrackerEvents, TargetsOverTwoOppositeLanesAreNeverWrongWay) {
    for (const std::array<uint32_t, 6> directions :
         {std::array<uint32_t, 6>{1, 0}, std::array<uint32_t, 6>{0, 1}}) {
        TrackerFixture f(2, directions);
        for (const int32_t direction : {0, 1}) {
            VehicleTarget t{};
            t.direction = direction;
            t.segments[0].bottomLeft = 26;
            t.segments[0].bottomRight = 37;
            EXPECT_FALSE(f.tracker.IsWrongWay(t));
            t.segments[0].bottomLeft = 27;  // lane 0 now shares only 5 columns
            EXPECT_EQ(f.tracker.IsWrongWay(t), (directions[1] == 1) != (direction == 1));
        }
    }
}

// The centre of lane 1 of three is column 47; it may stray 4 columns towards a lane of the other
// direction, any distance towards one of its own.
TEST(TrackerEvents, NearLaneCentreAllowsFourColumnsTowardsTheOtherDirection) {
    struct Case {
        std::array<uint32_t, 6> directions;
        int32_t left, right;
        bool near;
    };
    const Case cases[] = {
        {{1, 0, 1}, 38, 48, true},  {{1, 0, 1}, 38, 47, false}, {{1, 0, 1}, 46, 56, true},
        {{1, 0, 1}, 46, 58, false}, {{0, 0, 0}, 32, 36, true},  {{0, 0, 0}, 60, 63, true},
        {{0, 0, 1}, 60, 63, false}, {{0, 0, 1}, 32, 36, true},
    };
    for (const Case& c : cases) {
        TrackerFixture f(3, c.directions);
        VehicleTarget t{};
        t.centreLane = 1;
        t.segments[0].bottomLeft = c.left;
        t.segments[0].bottomRight = c.right;
        EXPECT_EQ(f.tracker.IsNearLaneCentre(t), c.near) << c.left << ".." << c.right;
    }
}

TEST(TrackerEvents, NoneInReadyCallsOneToSevenThenFromTheEighth) {
    TrackerFixture f;
    VehicleTarget* t = f.AddTarget(1, kComplete, 4, 20, 16, 20);
    ASSERT_NE(t, nullptr);
    // The state machine would follow the target on after one call: only the count advances.
    for (uint32_t call = 1; call <= 9; ++call) {
        f.tracker.CountReadyCall();
        VehicleEventList events;
        events.count = -1;
        f.tracker.GetEvents(events);
        EXPECT_EQ(events.count, call >= kReportingReadyCalls ? 1 : 0) << call;
    }
}

TEST(TrackerEvents, AnEventDescribesItsTargetInPlaneUnits) {
    TrackerFixture f(3, {1, 0, 0}, {33, 33, 34});
    f.tracker.readyCalls = kReportingReadyCalls;
    VehicleTarget* near = f.AddTarget(1, kComplete, 10, 25, 12, 20);
    VehicleTarget* far = f.AddTarget(0, kComplete, 35, 70, 7, 13);
    VehicleTarget* beyond = f.AddTarget(0, kComplete, 94, 95, 7, 13);
    VehicleTarget* tie = f.AddTarget(0, kComplete, 56, 67, 7, 13);
    ASSERT_TRUE(near && far && beyond && tie);
    near->speed = 2.25;
    near->vehicleClass = 3;
    near->segments[0].lengthAtCreation = 4;
    VehicleEventList events;
    f.tracker.GetEvents(events);
    ASSERT_EQ(events.count, 4);
    const VehicleEvent& e = events.entries[0];
    EXPECT_EQ(e.left, 20);
    EXPECT_EQ(e.right, 50);
    EXPECT_EQ(e.topRow, 96);
    EXPECT_EQ(e.bottomRow, 167);
    EXPECT_EQ(e.speed, 2.25f);
    EXPECT_EQ(e.length, 72);
    EXPECT_EQ(e.lengthAtCreation, 4);
    EXPECT_EQ(e.vehicleClass, 3);
    EXPECT_EQ(e.lane, 0);
    // Direction 0 takes the share lane its span overlaps most: 35..61 of lane 1 against 62..70.
    EXPECT_EQ(events.entries[1].lane, 1);
    // Columns past the end of the share table (62..93) overlap no lane.
    EXPECT_EQ(events.entries[2].lane, 0);
    // Six columns in lane 1 and in lane 2: the first of equals.
    EXPECT_EQ(events.entries[3].lane, 1);
}

// Six lanes of shares 17, 17, 17, 17, 16, 16: lanes 4 and 5 are columns 128..157 and 158..187 of
// 0..191. An event's lane indexes the six lane records, so it never exceeds 5.
TEST(TrackerEvents, LaneOfSixByTheShareItCoversMost) {
    struct Case {
        const char* what;
        int32_t direction;
        int32_t left, right;
        int32_t lane;
    };
    const Case cases[] = {
        {"far, over the last lane to the road's right edge", 0, 170, 191, 5},
        {"near, over the last lane to the road's right edge", 1, 170, 191, 5},
        {"far, more of lane 4", 0, 140, 165, 4},
        {"far, more of lane 5", 0, 150, 170, 5},
        {"far, as much of lane 4 as of lane 5", 0, 150, 165, 4},
        {"near, as much of lane 4 as of lane 5", 1, 150, 165, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every lane runs the target's way, so it is never wrong-way.
        const uint32_t d = static_cast<uint32_t>(c.direction);
        TrackerFixture f(6, {d, d, d, d, d, d});
        f.tracker.readyCalls = kReportingReadyCalls;
        ASSERT_NE(f.AddTarget(c.direction, kComplete, c.left, c.right, 7, 20), nullptr);
        VehicleEventList events;
        f.tracker.GetEvents(events);
        ASSERT_EQ(events.count, 1);
        EXPECT_EQ(events.entries[0].lane, c.lane);
    }
}

// Entry 20 is never written; refused entries do not take a place.
TEST(TrackerEvents, TwentyFiveCompletionsGiveTwentyEventsAndNothingBeyond) {
    TrackerFixture f;
    f.tracker.readyCalls = kReportingReadyCalls;
    VehicleTarget* refused = f.AddTarget(1, kComplete, 40, 55, 16, 20);  // wrong-way, no evidence
    ASSERT_NE(refused, nullptr);
    for (int32_t i = 0; i < 25; ++i) {
        VehicleTarget* t = f.AddTarget(1, kComplete, 4, 20, 16, 20);
        ASSERT_NE(t, nullptr);
        t->vehicleClass = 1 + i;  // tells the events apart
    }
    struct {
        VehicleEventList list;
        VehicleEvent after;
    } guarded;
    std::memset(&guarded, 0x5A, sizeof guarded);
    f.tracker.GetEvents(guarded.list);
    ASSERT_EQ(guarded.list.count, kMaxEvents);
    for (int32_t i = 0; i < kMaxEvents; ++i) {
        EXPECT_EQ(guarded.list.entries[i].vehicleClass, 1 + i);
    }
    const auto* after = reinterpret_cast<const uint8_t*>(&guarded.after);
    EXPECT_EQ(std::count(after, after + sizeof guarded.after, 0x5A),
              static_cast<long>(sizeof guarded.after));
}

// Which targets hold their lane present: a table of state, direction, mode and bands.
struct PresenceCase {
    const char* what;
    int32_t direction;
    int32_t state;
    int32_t mode;
    int32_t left, right;
    int32_t top, bottom;
    std::array<int32_t, 2> presence;
};

TEST(TrackerPresence, ByStateDirectionAndZone) {
    const PresenceCase cases[] = {
        {"entering in the near zone", 1, kEntering, 1, 4, 20, 18, 20, {1, 0}},
        {"growing", 1, kGrowing, 1, 4, 20, 18, 20, {1, 0}},
        {"waiting", 1, kWaiting, 1, 4, 20, 18, 20, {1, 0}},
        {"complete", 1, kComplete, 1, 4, 20, 18, 20, {1, 0}},
        {"following", 1, kFollowing, 1, 4, 20, 18, 20, {1, 0}},
        {"leaving", 1, kLeaving, 1, 4, 20, 18, 20, {0, 0}},
        {"remainder", 1, kRemainder, 1, 4, 20, 18, 20, {0, 0}},
        {"near, a split's rest", 1, kFollowing, 3, 4, 20, 18, 20, {0, 0}},
        {"near, reaching band 18 from above", 1, kGrowing, 1, 4, 20, 10, 18, {1, 0}},
        {"near, above the zone", 1, kGrowing, 1, 4, 20, 10, 17, {0, 0}},
        {"near, below the zone", 1, kGrowing, 1, 4, 20, 23, 23, {0, 0}},
        {"near, centred in the away lane", 1, kGrowing, 1, 30, 40, 18, 20, {0, 0}},
        {"far in the far zone", 0, kEntering, 1, 40, 60, 6, 8, {0, 1}},
        {"far, a split's rest", 0, kFollowing, 3, 40, 60, 10, 14, {0, 1}},
        {"far, below the zone", 0, kGrowing, 1, 40, 60, 11, 16, {0, 0}},
        {"far, leaving", 0, kLeaving, 1, 40, 60, 6, 8, {0, 0}},
        {"far, centred in the towards lane", 0, kGrowing, 1, 20, 40, 6, 8, {0, 0}},
    };
    for (const PresenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrackerFixture f;
        VehicleTarget* t = f.AddTarget(c.direction, c.state, c.left, c.right, c.top, c.bottom);
        ASSERT_NE(t, nullptr);
        t->mode = c.mode;
        f.tracker.presence[0] = f.tracker.presence[1] = 1;  // rebuilt from nothing
        f.tracker.UpdatePresence();
        EXPECT_EQ(f.tracker.presence[0], c.presence[0]);
        EXPECT_EQ(f.tracker.presence[1], c.presence[1]);
    }
}

TEST(TrackerStopPresence, ALaterBoxInTheSameLaneReplacesAnEarlierOne) {
    TrackerFixture f;
    f.stops.count = 3;
    f.stops.boxes[0] = {10, 49, 4, 40};
    f.stops.boxes[1] = {60, 99, 60, 70};  // centre 65: lane 1
    f.stops.boxes[2] = {100, 139, 0, 63};
    LanePresence out[6] = {};
    f.tracker.GetStopPresence(out);
    EXPECT_EQ(out[0].flag, 1);
    EXPECT_EQ(out[0].topRow, 100);
    EXPECT_EQ(out[0].bottomRow, 139);
    EXPECT_EQ(out[0].left, 0);
    EXPECT_EQ(out[0].right, 63);
    EXPECT_EQ(out[1].flag, 1);
    EXPECT_EQ(out[1].topRow, 60);

    // Rebuilt every call, ready or not.
    f.stops.count = 0;
    f.input.ready = 0;
    f.tracker.GetStopPresence(out);
    EXPECT_EQ(out[0].flag, 0);
    EXPECT_EQ(out[1].flag, 0);
}

}  // namespace
