// The tracker's pooled lists, its lane tables, the driver's ready gate and the lean walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tracker_fixture.h"

namespace {

void ExpectBlank(const VehicleTarget& t) {
    for (const int32_t marker : {t.extLeft, t.extRight, t.splitLeft, t.splitRight}) {
        EXPECT_EQ(marker, kNoColumn);
    }
    for (const int32_t field :
         {t.mode, t.vehicleClass, t.centreLane, t.shareLane, t.state, t.direction, t.segmentCount,
          t.leftOnLean, t.rightOnLean, t.tall, t.subClass, t.leaveBand, t.missCount, t.waitCount,
          t.frontMissCount, t.occluded, t.confirmed}) {
        EXPECT_EQ(field, 0);
    }
    EXPECT_EQ(t.shift, 0.0f);
    EXPECT_EQ(t.speed, 0.0);
    EXPECT_EQ(t.label1Seen + t.label2Seen + t.recheck, 0);
    for (const TargetSegment& s : t.segments) {
        for (const int32_t field :
             {s.top, s.bottom, s.left, s.right, s.bottomLeft, s.bottomRight, s.topLeft, s.topRight,
              s.length, s.lengthAtCreation, s.edgeEvidence}) {
            EXPECT_EQ(field, 0);
        }
        EXPECT_EQ(s.lengthExact, 0.0);
    }
}

std::vector<int32_t> Ids(const TargetList& list) {
    std::vector<int32_t> ids;
    for (const VehicleTarget& t : list) {
        ids.push_back(t.mode);
    }
    return ids;
}

TEST(TrackerLists, TheFortyFirstAppendFailsAndTheOtherListIsUnaffected) {
    TrackerFixture f;
    ASSERT_TRUE(f.initialised);
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_NE(f.tracker.targets.Append(), nullptr) << i;
    }
    EXPECT_EQ(f.tracker.targets.Append(), nullptr);
    EXPECT_EQ(f.tracker.targets.Count(), 40);
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_NE(f.tracker.earlyTargets.Append(), nullptr) << i;
        ASSERT_NE(f.tracker.shadows.Append(), nullptr) << i;
    }
    EXPECT_EQ(f.tracker.earlyTargets.Append(), nullptr);
    EXPECT_EQ(f.tracker.shadows.Append(), nullptr);
    // A removal gives the pool one node back, and only to its own list.
    f.tracker.earlyTargets.RemoveAt(7);
    EXPECT_EQ(f.tracker.targets.Append(), nullptr);
    EXPECT_NE(f.tracker.earlyTargets.Append(), nullptr);
}

TEST(TrackerLists, ATakenNodeIsBlankAlsoWhenReused) {
    TrackerFixture f;
    VehicleTarget* first = f.tracker.targets.Append();
    ASSERT_NE(first, nullptr);
    ExpectBlank(*first);
    first->state = kComplete;
    first->extLeft = 12;
    first->splitRight = 40;
    first->segments[11].lengthExact = 3.5;
    first->recheck = 1;
    f.tracker.targets.RemoveAt(0);
    VehicleTarget* reused = f.tracker.targets.Append();
    ASSERT_EQ(reused, first);  // the last node returned is the first taken again
    ExpectBlank(*reused);

    ShadowRegion* region = f.tracker.shadows.Append();
    ASSERT_NE(region, nullptr);
    region->top = 9;
    region->topPos = 9.5;
    f.tracker.shadows.Clear();
    region = f.tracker.shadows.Append();
    EXPECT_EQ(region->top, 0);
    EXPECT_EQ(region->topPos, 0.0);
}

// The test hook fills taken nodes with a pattern no creator writes, in every pool, and keeps
// doing so after a new Init; only the links are set.
TEST(TrackerLists, PoisonFillsTakenNodesOfEveryPool) {
    TrackerFixture f;
    f.tracker.SetTakenNodeFill(TakenNodeFill::kPoison);
    const TrackerParams params{f.gridWidth,    24, 2, f.directions.data(), f.planeWidth, 192,
                               f.shares.data()};
    ASSERT_TRUE(f.tracker.Init(params));
    for (TargetList* list : {&f.tracker.targets, &f.tracker.earlyTargets}) {
        const VehicleTarget* t = list->Append();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->next->prev, t);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&t->extLeft);
        const size_t fields = sizeof(VehicleTarget) - offsetof(VehicleTarget, extLeft);
        EXPECT_EQ(std::count(bytes, bytes + fields, 0xA5), static_cast<long>(fields));
    }
    const ShadowRegion* region = f.tracker.shadows.Append();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->top, static_cast<int32_t>(0xA5A5A5A5));
    f.tracker.SetTakenNodeFill(TakenNodeFill::kBlank);
    ExpectBlank(*f.tracker.targets.Append());
}

// A pass that removes the node it stands on goes on with its follower, reaches no node that a
// step appended, and is not disturbed by a read-only walk inside it.
TEST(TrackerLists, ARemovingPassGoesOnWithTheFollowerAndSkipsAppendedNodes) {
    TrackerFixture f;
    TargetList& list = f.tracker.targets;
    for (int32_t id = 0; id < 5; ++id) {
        list.Append()->mode = id;
    }
    std::vector<int32_t> visited;
    list.Pass([&](VehicleTarget& t) {
        visited.push_back(t.mode);
        int32_t seen = 0;
        for (const VehicleTarget& other : list) {
            seen += other.mode >= 0;
        }
        EXPECT_EQ(seen, list.Count());
        if (t.mode == 2) {
            list.Append()->mode = 9;
        }
        return t.mode == 1 || t.mode == 3 || t.mode == 4;
    });
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 2, 9}));
    EXPECT_EQ(list.Count(), 3);

    // Removing the first node leaves the cursor before the list; removing every node empties it.
    list.Pass([](VehicleTarget&) { return true; });
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CursorIndex(), -1);
    EXPECT_TRUE(Ids(list).empty());
    list.RemoveAt(0);  // past the end: nothing
    EXPECT_EQ(list.Count(), 0);
}

struct LaneTableCase {
    int32_t lanes;
    std::array<int32_t, 6> shares;
    std::vector<std::pair<int32_t, int32_t>> table;
};

TEST(TrackerLists, LaneTablesTakeEachShareOfTheColumnsFromTheLeft) {
    const LaneTableCase cases[] = {
        {3, {33, 33, 34}, {{0, 30}, {31, 61}, {62, 93}}},
        {1, {100}, {{0, 31}}},
        {2, {30, 70}, {{0, 18}, {19, 62}}},
        {6,
         {17, 16, 17, 16, 17, 17},
         {{0, 31}, {32, 61}, {62, 93}, {94, 123}, {124, 155}, {156, 187}}},
        // Shares the host may pass since only their sum is checked: the products wrap in 32 bits.
        {2, {INT_MAX, INT_MIN + 101}, {{0, -1}, {0, 63}}},
    };
    for (const LaneTableCase& c : cases) {
        TrackerFixture f(c.lanes, {1, 0, 1, 0, 1, 0}, c.shares);
        ASSERT_TRUE(f.initialised);
        for (int32_t i = 0; i < c.lanes; ++i) {
            EXPECT_EQ(f.tracker.laneLeft[i], c.table[i].first) << c.lanes << " lanes, lane " << i;
            EXPECT_EQ(f.tracker.laneRight[i], c.table[i].second) << c.lanes << " lanes, lane " << i;
        }
    }
}

TEST(TrackerLists, InitSetsTheLimitsOfTheEngineConfiguration) {
    TrackerFixture f(3, {1, 0, 0});
    const C_VehicleTracker& t = f.tracker;
    EXPECT_EQ(t.columnScale, 2);
    EXPECT_EQ(t.rowsPerBand, 8);
    EXPECT_EQ(t.nearFirstBand, 18);
    EXPECT_EQ(t.nearLastBand, 22);
    EXPECT_EQ(t.zoneBands, 5);
    EXPECT_EQ(t.farFirstBand, 6);
    EXPECT_EQ(t.farLastBand, 10);
    EXPECT_EQ(t.quarterBand, 6);
    EXPECT_EQ(t.laneColumns, 32);
    EXPECT_EQ(t.narrowWidth, 15);
    EXPECT_EQ(t.smallClassMax, 9);
    EXPECT_EQ(t.growthLimit, 5);
    EXPECT_EQ(t.laneDirection[1], 0u);
    EXPECT_EQ(t.laneDirection[2], 0u);
}

// Not ready: no step runs, so nothing changes; ready, the same call steps the target and sets
// presence.
TEST(TrackerLists, ProcessWithoutReadyChangesNothing) {
    TrackerFixture f;
    VehicleTarget* t = f.AddTarget(1, kComplete, 4, 20, 10, 20);
    ASSERT_NE(t, nullptr);
    t->segments[0].lengthExact = 9.5;
    f.tracker.presence[1] = 1;
    f.tracker.readyCalls = 3;
    f.input.ready = 0;
    std::vector<uint8_t> before(sizeof(VehicleTarget));
    std::memcpy(before.data(), t, sizeof(VehicleTarget));

    f.tracker.Process(&f.input);
    EXPECT_EQ(std::memcmp(before.data(), t, sizeof(VehicleTarget)), 0);
    EXPECT_EQ(f.tracker.targets.Count(), 1);
    EXPECT_EQ(f.tracker.presence[0], 0);
    EXPECT_EQ(f.tracker.presence[1], 1);
    EXPECT_EQ(f.tracker.readyCalls, 3u);

    f.input.ready = 1;
    f.tracker.Process(&f.input);
    EXPECT_EQ(t->state, kFollowing) << "Complete lasts one call";
    EXPECT_EQ(f.tracker.presence[0], 1);
    EXPECT_EQ(f.tracker.presence[1], 0);
}

TEST(TrackerLists, ReadyCallsSaturate) {
    TrackerFixture f;
    f.tracker.readyCalls = UINT32_MAX - 1;
    f.tracker.CountReadyCall();
    f.tracker.CountReadyCall();
    EXPECT_EQ(f.tracker.readyCalls, UINT32_MAX);
    ASSERT_NE(f.AddTarget(1, kComplete, 4, 20, 16, 20), nullptr);
    VehicleEventList events;
    f.tracker.GetEvents(events);
    EXPECT_EQ(events.count, 1);
}

// A walk of span {start, end} one band up or down from band 5, where every column leans by
// `lean`.
struct WalkCase {
    const char* what;
    Span span;
    int32_t lean;
    bool up;
    Span held;     // after a holding step
    bool goesOn;   // the stopping step succeeds
    Span stopped;  // after the stopping step
};

TEST(LeanWalk, HoldsAndStopsAtBothGridEdges) {
    constexpr int32_t kWidth = 64;
    const WalkCase cases[] = {
        {"inside, up", {10, 20}, 2, true, {12, 22}, true, {12, 22}},
        {"inside, down", {10, 20}, 2, false, {8, 18}, true, {8, 18}},
        {"left end to 0", {2, 20}, 2, false, {2, 20}, true, {0, 18}},
        {"left end below 0", {1, 20}, 2, false, {1, 20}, false, {1, 20}},
        {"right end to the last column", {40, 61}, 2, true, {40, 61}, true, {42, 63}},
        {"right end past the grid", {40, 62}, 2, true, {40, 62}, false, {40, 62}},
        {"ends off the grid", {-3, 70}, -1, true, {-3, 70}, false, {-3, 70}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> table(size_t{kWidth} * 24, 0);
        std::fill(table.begin() + 5 * kWidth, table.begin() + 6 * kWidth, c.lean);
        LeanWalk hold(table.data(), kWidth, c.span);
        LeanWalk stop(table.data(), kWidth, c.span);
        if (c.up) {
            hold.HoldUp(5);
            EXPECT_EQ(stop.StopUp(5), c.goesOn);
        } else {
            hold.HoldDown(5);
            EXPECT_EQ(stop.StopDown(5), c.goesOn);
        }
        EXPECT_EQ(hold.Current().start, c.held.start);
        EXPECT_EQ(hold.Current().end, c.held.end);
        EXPECT_EQ(stop.Current().start, c.stopped.start);
        EXPECT_EQ(stop.Current().end, c.stopped.end);
    }
}

// A stopped walk stays stopped, while a holding walk skips one step and takes the next.
TEST(LeanWalk, AStoppedWalkEndsForGoodAndAHoldingWalkGoesOn) {
    constexpr int32_t kWidth = 32;
    std::vector<int32_t> table(size_t{kWidth} * 24, 0);
    std::fill(table.begin() + 7 * kWidth, table.begin() + 8 * kWidth, -3);  // band 7: off the grid
    std::fill(table.begin() + 6 * kWidth, table.begin() + 7 * kWidth, 1);   // band 6: inside
    LeanWalk stop(table.data(), kWidth, {2, 10});
    LeanWalk hold(table.data(), kWidth, {2, 10});
    EXPECT_FALSE(stop.StopUp(7));
    EXPECT_FALSE(stop.StopUp(6));
    EXPECT_EQ(stop.Current().start, 2);
    hold.HoldUp(7);
    hold.HoldUp(6);
    EXPECT_EQ(hold.Current().start, 3);
    EXPECT_EQ(hold.Current().end, 11);

    // An end outside the grid (a caller's search window) reads the lean of the nearest column.
    table[5 * kWidth] = 5;
    LeanWalk window(table.data(), kWidth, {-3, 10});
    EXPECT_TRUE(window.StopUp(5));
    EXPECT_EQ(window.Current().start, 2);
    EXPECT_EQ(window.Current().end, 10);
}

}  // namespace
