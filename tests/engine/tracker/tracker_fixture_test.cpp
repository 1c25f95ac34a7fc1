// The fixture the tracker's tests build on gives an initialised tracker over its own input.
#include <gtest/gtest.h>

#include "tracker_fixture.h"

TEST(TrackerFixture, InitialisesTheTrackerOverItsInput) {
    TrackerFixture f(3, {1, 0, 0});
    ASSERT_TRUE(f.initialised);
    EXPECT_EQ(f.tracker.input, &f.input);
    EXPECT_EQ(f.tracker.gridWidth, 96);
    TrackerFixture::AddRun(f.input.moving, 20, 3, 9, 1);
    EXPECT_EQ(f.input.moving.count[20], 1);
    EXPECT_EQ(LabelOver(f.input.moving, 20, 9, 12), 1);
}
