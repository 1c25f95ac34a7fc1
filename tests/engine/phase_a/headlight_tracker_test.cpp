#include "engine/phase_a/headlight_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 64;  // two lanes of half-grid columns
constexpr int32_t kHeight = 96;

// Half-grid edge images with lamps painted in: a lamp is a one-column spot filling the four rows
// of a band, framed by opposite horizontal and vertical edges.
class LampScene {
public:
    LampScene() { Clear(); }
    void Clear() {
        m_halfC.assign(kWidth * kHeight, 0);
        m_halfB.assign(kWidth * kHeight, 0);
    }
    void Lamp(int32_t band, int32_t column) {
        const int32_t top = 4 * band;
        C(top - 1, column) = -2000;
        C(top + 4, column) = 2000;
        for (int32_t r = top; r < top + 4; ++r) {
            B(r, column - 1) = -2000;
            B(r, column + 1) = 2000;
        }
    }
    void Pair(int32_t band, int32_t left, int32_t distance) {
        Lamp(band, left);
        Lamp(band, left + distance);
    }
    int16_t& C(int32_t r, int32_t x) { return m_halfC[r * kWidth + x]; }
    int16_t& B(int32_t r, int32_t x) { return m_halfB[r * kWidth + x]; }
    HeadlightInput Input() const { return {m_halfC.data(), m_halfB.data()}; }

private:
    std::vector<int16_t> m_halfC;
    std::vector<int16_t> m_halfB;
};

class HeadlightTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tracker.Init(kWidth, kHeight)); }
    void TearDown() override { tracker.Free(); }
    const LightPositions& Step() {
        const HeadlightInput input = scene.Input();
        tracker.Process(&input);
        tracker.GetResults(&lights);
        return lights;
    }

    C_HeadlightTracker tracker;
    LampScene scene;
    LightPositions lights = {};
};

TEST_F(HeadlightTrackerTest, LampsElevenToFifteenColumnsApartPair) {
    struct Case {
        int32_t distance;
        bool pairs;
    };
    for (const Case c :
         {Case{10, false}, Case{11, true}, Case{13, true}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.distance);
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        scene.Clear();
        scene.Pair(8, 20, c.distance);
        Step();
        Step();
        const LightPositions& out = Step();  // the start counts as the first hit
        if (!c.pairs) {
            EXPECT_EQ(out.count, 0);
            continue;
        }
        ASSERT_EQ(out.count, 1);
        EXPECT_EQ(out.entries[0].x0, 40);
        EXPECT_EQ(out.entries[0].x1, 2 * (20 + c.distance));
        EXPECT_EQ(out.entries[0].row, 8 * 8 + 6);
        EXPECT_EQ(out.entries[0].speed, 0.0f);
    }
}

TEST_F(HeadlightTrackerTest, PairConfirmedOnlyOnItsThirdHit) {
    scene.Pair(8, 20, 12);
    EXPECT_EQ(Step().count, 0);
    EXPECT_EQ(Step().count, 0);
    EXPECT_EQ(Step().count, 1);
    EXPECT_EQ(tracker.Track(0).hits, 3);
}

TEST_F(HeadlightTrackerTest, PairMovingBandToBandIsFollowedWithItsSpeed) {
    for (int32_t band = 5; band <= 7; ++band) {
        scene.Clear();
        scene.Pair(band, 20, 12);
        Step();
    }
    ASSERT_EQ(lights.count, 1);
    EXPECT_EQ(lights.entries[0].row, 8 * 7 + 6);
    EXPECT_FLOAT_EQ(lights.entries[0].speed, 16.0f / 6.0f);

    scene.Clear();
    scene.Pair(8, 21, 12);  // drifts one column as well
    Step();
    ASSERT_EQ(lights.count, 1);
    EXPECT_EQ(lights.entries[0].x0, 42);
    EXPECT_EQ(lights.entries[0].x1, 66);
    EXPECT_EQ(lights.entries[0].row, 8 * 8 + 6);
    EXPECT_FLOAT_EQ(lights.entries[0].speed, 3.0f);
    EXPECT_EQ(tracker.Track(1).active, 0);  // followed by one track throughout
}

TEST_F(HeadlightTrackerTest, LoneLampIsNeverReported) {
    scene.Lamp(8, 30);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Step().count, 0);
    }
    EXPECT_EQ(tracker.Track(0).active, 0);
}

TEST_F(HeadlightTrackerTest, PairJumpingBandsIsNeverReported) {
    for (int32_t band : {2, 8, 14, 20, 2, 8, 14}) {
        scene.Clear();
        scene.Pair(band, 20, 12);
        EXPECT_EQ(Step().count, 0) << "band " << band;
    }
}

TEST_F(HeadlightTrackerTest, ThreeMissesInARowEndATrack) {
    scene.Pair(8, 20, 12);
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    scene.Clear();
    EXPECT_EQ(Step().count, 1);  // predicted in place: velocity 0
    EXPECT_EQ(Step().count, 1);
    EXPECT_EQ(tracker.Track(0).misses, 2);
    EXPECT_EQ(Step().count, 0);
    EXPECT_EQ(tracker.Track(0).active, 0);
}

TEST_F(HeadlightTrackerTest, TrackPredictedPastTheLastBandEndsAtOnce) {
    for (int32_t band = 16; band <= 22; band += 3) {  // velocity (22 - 16) / 3 = 2 per call
        scene.Clear();
        scene.Pair(band, 20, 12);
        Step();
    }
    ASSERT_EQ(lights.count, 1);
    EXPECT_EQ(tracker.Track(0).counted, 1);  // confirmed in the near bands
    scene.Clear();
    Step();
    EXPECT_EQ(tracker.Track(0).band, 24);
    EXPECT_EQ(tracker.Track(0).active, 0);
    EXPECT_EQ(lights.count, 0);
}

TEST_F(HeadlightTrackerTest, TracksStartOnlyInTheFarBands) {
    scene.Pair(22, 20, 12);
    scene.Pair(1, 20, 12);
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(lights.count, 1);  // the band 22 pair starts no track: tracks start up to band 18
    EXPECT_EQ(lights.entries[0].row, 8 * 1 + 6);
}

// Spots in every other column give a band row of single-cell runs, far more than a/8 of them:
// every run must take part, none may spill into another band row.
TEST_F(HeadlightTrackerTest, BandRowFullOfSingleCellRunsKeepsEveryRun) {
    const int32_t band = 10;
    for (int32_t r = 4 * band; r < 4 * band + 4; ++r) {
        for (int32_t x = 0; x < kWidth; ++x) {
            scene.B(r, x) = x % 2 == 0 ? 2000 : -2000;
        }
    }
    for (int32_t x = 0; x < kWidth; x += 2) {
        scene.C(4 * band - 1, x) = -2000;
        scene.C(4 * band + 4, x) = 2000;
    }
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    // Runs at columns 2, 4, .., 60; each survivor suppresses its narrower neighbours up to 10
    // columns on: 2, 14, 26, 38 and 50 stay and pair as [2, 14] and [26, 38].
    ASSERT_EQ(lights.count, 2);
    EXPECT_EQ(lights.entries[0].x0, 4);
    EXPECT_EQ(lights.entries[0].x1, 28);
    EXPECT_EQ(lights.entries[1].x0, 52);
    EXPECT_EQ(lights.entries[1].x1, 76);
}

TEST(HeadlightTrackerInit, RejectsSizesOutsideTheHalfGrid) {
    C_HeadlightTracker tracker;
    EXPECT_FALSE(tracker.Init(kWidth, 95));
    EXPECT_FALSE(tracker.Init(0, kHeight));
    EXPECT_TRUE(tracker.Init(32, kHeight));
}

}  // namespace
