// The length limit of both state machines: a target longer than three times the band count (72
// bands) completes while it enters, and leaves from its moving end while it is followed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

// A slow target over the same strong edges in both frames, with nothing moving on the road:
// every front and rear step holds its moving end where it is, so only the length decides.
VehicleTarget& StandingTarget(TrackerFixture& f, int32_t direction, int32_t state,
                              int32_t movingEnd, int32_t length) {
    VehicleTarget& t = direction == 1 ? PlaceTarget(f, {1, state, 10, 25, movingEnd, 22})
                                      : PlaceTarget(f, {0, state, 40, 50, 6, movingEnd});
    t.shift = 2.0f;
    t.segments[0].length = length;
    for (int32_t b = 0; b < TrackerFixture::kBands; ++b) {
        TrackerFixture::AddRun(f.input.strong, b, t.segments[0].left, t.segments[0].right);
        TrackerFixture::AddRun(f.input.strongPrev, b, t.segments[0].left, t.segments[0].right);
    }
    return t;
}

int32_t MovingEnd(const VehicleTarget& t) {
    return t.direction == 1 ? t.segments[0].top : t.segments[0].bottom;
}

void Step(TrackerFixture& f) {
    f.tracker.StepTargetsNear();
    f.tracker.StepTargetsFar();
}

// direction, state, length
class LengthLimit : public ::testing::TestWithParam<std::tuple<int32_t, int32_t, int32_t>> {};

// Entering and Growing targets complete over the limit; Complete and Following ones (Complete
// turns Following) leave from their moving end, band 12 (near) or 15 (far).
TEST_P(LengthLimit, CompletesOrLeavesAnOverlongTarget) {
    const auto [direction, state, length] = GetParam();
    TrackerFixture f;
    const int32_t end = direction == 1 ? 12 : 15;
    VehicleTarget& t = StandingTarget(f, direction, state, end, length);
    Step(f);
    ASSERT_EQ(f.tracker.targets.Count(), 1);
    EXPECT_EQ(MovingEnd(t), end);
    const bool over = length > 72;
    const bool entering = state == kEntering || state == kGrowing;
    if (entering) {
        EXPECT_EQ(t.state, over ? kComplete : state);
    } else {
        EXPECT_EQ(t.state, over ? kLeaving : kFollowing);
    }
    EXPECT_EQ(t.leaveBand, over && !entering ? end : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LengthLimit,
                         ::testing::Combine(::testing::Values(1, 0),
                                            ::testing::Values(kEntering, kGrowing, kComplete,
                                                              kFollowing),
                                            ::testing::Values(72, 73)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 1 ? "Near" : "Far") +
                                    "State" + std::to_string(std::get<1>(info.param)) + "Length" +
                                    std::to_string(std::get<2>(info.param));
                         });

// The moving end at the first (near) and the last (far) band of the road is a leave band of its
// own, not replaced by the quarter band.
TEST(OverlongTarget, LeavesFromTheEndsOfTheRoad) {
    struct Case {
        int32_t direction, state, end;
    };
    for (const Case& c : std::vector<Case>{{1, kComplete, 0},
                                           {1, kFollowing, 0},
                                           {1, kFollowing, 22},
                                           {0, kComplete, 23},
                                           {0, kFollowing, 23}}) {
        TrackerFixture f;
        VehicleTarget& t = StandingTarget(f, c.direction, c.state, c.end, 73);
        Step(f);
        ASSERT_EQ(f.tracker.targets.Count(), 1) << c.direction << " " << c.end;
        EXPECT_EQ(t.state, kLeaving) << c.direction << " " << c.end;
        EXPECT_EQ(t.leaveBand, c.end) << c.direction << " " << c.end;
    }
}

// A moving end off the road leaves from the quarter band (6); the machines never hand one over,
// so the rule is taken on its own.
TEST(OverlongTarget, OffTheRoadLeavesFromTheQuarterBand) {
    TrackerFixture f;
    struct Case {
        int32_t end, length, state, leaveBand;
    };
    for (const Case& c : std::vector<Case>{{-1, 73, kLeaving, 6},
                                           {0, 73, kLeaving, 0},
                                           {23, 73, kLeaving, 23},
                                           {24, 73, kLeaving, 6},
                                           {-1, 72, kFollowing, 9},
                                           {24, 72, kFollowing, 9}}) {
        VehicleTarget& t = PlaceTarget(f, {1, kFollowing, 10, 25, 12, 22});
        t.segments[0].length = c.length;
        t.leaveBand = 9;
        f.tracker.LeaveWhenOverLength(t, c.end);
        EXPECT_EQ(t.state, c.state) << c.end << " " << c.length;
        EXPECT_EQ(t.leaveBand, c.leaveBand) << c.end << " " << c.length;
    }
}

}  // namespace
