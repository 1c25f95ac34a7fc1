#include "engine/phase_a/headlight_tracker.h"

#include <gtest/gtest.h>

#include <utility>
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

// A track on the pair [20, 32] meets one pair [left, left + 12] in the next call: the pair
// is a hit in the track's band row and the 4 rows after it when it overlaps the track by 10
// columns, in the 5 rows before it (never row 0) by 6.
TEST_F(HeadlightTrackerTest, TrackFindsItsNextPairWithinItsBandWindows) {
    struct Case {
        const char* name;
        int32_t trackBand;
        int32_t pairBand;
        int32_t pairLeft;
        bool hit;
    };
    for (const Case c : {
             Case{"4 rows ahead, overlap 10", 8, 12, 23, true},
             Case{"4 rows ahead, overlap 9", 8, 12, 24, false},
             Case{"5 rows ahead", 8, 13, 20, false},
             Case{"5 rows behind in row 1, overlap 6", 6, 1, 27, true},
             Case{"5 rows behind in row 1, overlap 5", 6, 1, 28, false},
             Case{"6 rows behind", 8, 2, 20, false},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        scene.Clear();
        scene.Pair(c.trackBand, 20, 12);
        Step();
        scene.Clear();
        scene.Pair(c.pairBand, c.pairLeft, 12);
        Step();
        const LightTrack& track = tracker.Track(0);
        EXPECT_EQ(track.band, c.hit ? c.pairBand : c.trackBand);
        EXPECT_EQ(track.misses, c.hit ? 0 : 1);
        EXPECT_EQ(track.x0, c.hit ? c.pairLeft : 20);
    }
}

TEST_F(HeadlightTrackerTest, TracksStartUpToBand18AndCountFromBand19) {
    for (const auto& [band, starts] : {std::pair{18, true}, std::pair{19, false}}) {
        SCOPED_TRACE(band);
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        scene.Clear();
        scene.Pair(band, 20, 12);
        Step();
        EXPECT_EQ(tracker.Track(0).active, starts ? 1 : 0);
    }
    // Started in band 17, the pair's third hit confirms the track in band 18 or 19.
    for (const auto& [band, counted] : {std::pair{18, 0}, std::pair{19, 1}}) {
        SCOPED_TRACE(band);
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        for (int32_t at : {17, 18, band}) {
            scene.Clear();
            scene.Pair(at, 20, 12);
            Step();
        }
        ASSERT_EQ(lights.count, 1);
        EXPECT_EQ(tracker.Track(0).band, band);
        EXPECT_EQ(tracker.Track(0).counted, counted);
    }
}

// Two pairs over the same columns three band rows apart: below band 19 the farther one gives
// way; from band 19 on, with no counted track over it, the nearer one does.
TEST_F(HeadlightTrackerTest, ReflectionRuleSwitchesAtBand19) {
    struct Case {
        int32_t nearBand;
        int32_t keptBand;
    };
    for (const Case c : {Case{18, 18}, Case{19, 16}}) {
        SCOPED_TRACE(c.nearBand);
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        scene.Clear();
        scene.Pair(c.nearBand, 20, 12);
        scene.Pair(c.nearBand - 3, 20, 12);
        Step();
        EXPECT_EQ(tracker.Track(0).active, 1);
        EXPECT_EQ(tracker.Track(0).band, c.keptBand);
        EXPECT_EQ(tracker.Track(1).active, 0);
    }
}

// A track starts on a pair in band 15; the next frame holds pairs over the same columns in bands
// 13, 14 and 19. The band 14 runs continue those of band 13 and are taken; they lie within the
// five band rows above the band 19 lamps, but a taken run makes no lamp a reflection, so the
// band 19 pair stays and the track steps on to it rather than back to the band 13 pair.
TEST_F(HeadlightTrackerTest, OnlyAFreeRunAboveANearLampMakesItAReflection) {
    scene.Pair(15, 20, 12);
    Step();
    scene.Clear();
    for (int32_t band : {13, 14, 19}) {
        scene.Pair(band, 20, 12);
    }
    Step();
    const LightTrack& track = tracker.Track(0);
    EXPECT_EQ(track.band, 19);
    EXPECT_EQ(track.misses, 0);
    EXPECT_EQ(track.hits, 2);
    EXPECT_EQ(tracker.Track(1).band, 13) << "the band 13 pair starts a track of its own";
}

// Band row 8 holds the runs 24 and 36; a pair in band row 9 forms only when neither of its
// runs is taken as the continuation of a run of row 8.
TEST_F(HeadlightTrackerTest, RunOfTheNextBandRowCloseToARunContinuesIt) {
    struct Case {
        const char* name;
        int32_t left;  // the row-9 pair is [left, left + 12]
        bool pairs;
    };
    for (const Case c : {
             Case{"starts 4 columns after run 36", 40, false},
             Case{"starts 5 columns after run 36", 41, true},
             Case{"ends 5 columns before run 24", 7, false},
             Case{"ends 6 columns before run 24", 6, true},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        scene.Clear();
        scene.Pair(8, 24, 12);
        scene.Pair(9, c.left, 12);
        Step();
        ASSERT_EQ(tracker.Track(0).band, 8);
        EXPECT_EQ(tracker.Track(1).active, c.pairs ? 1 : 0);
    }
}

// Lamps give the runs [20, 21], [24], [33] and [36, 37] or [36, 38]: [24] and [33] give way to
// their wider neighbours, and the two runs left pair when their centres lie at most 16 columns
// apart.
TEST_F(HeadlightTrackerTest, RunsWithCentresSixteenColumnsApartPair) {
    struct Case {
        std::vector<int32_t> lamps;
        bool pairs;
    };
    for (const Case& c : {
             Case{{20, 21, 24, 33, 36, 37}, true},       // centres 20.5 and 36.5
             Case{{20, 21, 24, 33, 36, 37, 38}, false},  // centres 20.5 and 37
         }) {
        SCOPED_TRACE(c.lamps.size());
        ASSERT_TRUE(tracker.Init(kWidth, kHeight));
        scene.Clear();
        for (int32_t column : c.lamps) {
            scene.Lamp(8, column);
        }
        Step();
        EXPECT_EQ(tracker.Track(0).active, c.pairs ? 1 : 0);
        if (c.pairs) {
            EXPECT_EQ(tracker.Track(0).x0, 20);
            EXPECT_EQ(tracker.Track(0).x1, 37);
        }
    }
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
