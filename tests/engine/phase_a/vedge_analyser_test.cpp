#include "engine/phase_a/vedge_analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kPlaneWidth = 64;  // one lane
constexpr int32_t kPlaneHeight = 192;
constexpr int32_t kW = 32;
constexpr int32_t kH = 96;

class VEdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        prj.assign(kPlaneWidth * kPlaneHeight, 100);
        bg8.assign(kPlaneWidth * kPlaneHeight, 100);
        foreground.assign(kW * kH, 0);
        cur.assign(kW * kH, 0);
        prev.assign(kW * kH, 0);
        ASSERT_TRUE(analyser.Init(kPlaneWidth, kPlaneHeight));
    }

    // One analysed frame with the given current vertical-edge image; the previous one is what
    // the last call had.
    void Process() {
        const VEdgeInput input{prj.data(), cur.data(), prev.data(), foreground.data(), bg8.data()};
        analyser.Process(&input);
        prev = cur;
    }

    int32_t Strong(int32_t band, int32_t x) const { return analyser.VertStrong()[band * kW + x]; }
    int32_t Weak(int32_t band, int32_t x) const { return analyser.VertWeak()[band * kW + x]; }
    int32_t Moving(int32_t band, int32_t x) const { return analyser.VertMoving()[band * kW + x]; }

    void SetAllForeground() { std::fill(prj.begin(), prj.end(), 200); }

    std::vector<uint8_t> prj, bg8, foreground;
    std::vector<int16_t> cur, prev;
    C_VEdgeAnalyser analyser;
};

TEST_F(VEdgeTest, EdgeSeenInThirtyFramesOfABlockBecomesStaticUntilTheNextBlockEnds) {
    for (const int32_t frames : {29, 30}) {
        SCOPED_TRACE(frames);
        SetUp();
        const int32_t p = 41 * kW + 10;  // band 10, column 10
        for (int32_t call = 0; call < 2 * C_VEdgeAnalyser::kBlockLength; ++call) {
            // Block 1: the first frame, frames-2 further ones and the block's last frame.
            // Block 2: two frames only, one of them its last.
            const bool set = call < frames - 1 || call == 127 || call == 200 || call == 255;
            cur[p] = set ? 1300 : 0;
            Process();
            if (call < 127 && set) {
                ASSERT_NE(Strong(10, 10), 0) << call;
            }
            if (call == 127 || call == 200) {
                EXPECT_EQ(Strong(10, 10) != 0, frames < 30) << call;
            }
            if (call == 255) {
                EXPECT_NE(Strong(10, 10), 0);  // the counts restarted with block 2
            }
        }
    }
}

TEST_F(VEdgeTest, EdgesOfEitherSignInThirtyFramesHideMovingEdges) {
    // Column 5 of band 10 holds +300 in 15 frames of the block and -300 in 15 (29 for column
    // 6): each polarity alone stays below 30 frames, their sum does not.
    for (int32_t call = 0; call < C_VEdgeAnalyser::kBlockLength; ++call) {
        for (int32_t row = 40; row < 44; ++row) {
            cur[row * kW + 5] = call < 30 ? (call % 2 == 0 ? 300 : -300) : 0;
            cur[row * kW + 6] = call < 29 ? (call % 2 == 0 ? 300 : -300) : 0;
        }
        Process();
    }
    // All four rows of both columns move by exactly 500 to 500.
    for (int32_t row = 40; row < 44; ++row) {
        cur[row * kW + 5] = 500;
        cur[row * kW + 6] = 500;
        cur[row * kW + 7] = 500;
        prev[row * kW + 7] = 1;  // a change of 499 does not move
    }
    Process();
    EXPECT_EQ(Moving(10, 5), 0);
    EXPECT_EQ(Moving(10, 6), -1);
    EXPECT_EQ(Moving(10, 7), 0);
}

// The block's counts take cur >= 200, cur <= -200 and abs(cur) >= 300 with their thresholds, in
// both halves of every 16-column step. An edge counted in 30 frames turns static: the positive
// and negative counts then hide strong edges of their sign, the wide count moving edges.
TEST_F(VEdgeTest, EdgeCountsIncludeTheirThresholdsInEveryColumn) {
    struct Case {
        int16_t value;  // in 30 frames of the first block
        bool staticPos, staticNeg, staticWide;
    };
    const Case cases[] = {
        {200, true, false, false},   {199, false, false, false}, {-200, false, true, false},
        {-199, false, false, false}, {300, true, false, true},   {299, true, false, false},
        {-300, false, true, true},   {-299, false, true, false},
    };
    // Case k lies in columns k, k + 8, k + 16 and k + 24, in all four rows of band 10.
    const auto caseOf = [&](int32_t x) { return cases[x % 8]; };
    const auto setBand10 = [&](auto valueOf) {
        for (int32_t row = 40; row < 44; ++row) {
            for (int32_t x = 0; x < kW; ++x) {
                cur[row * kW + x] = valueOf(x);
            }
        }
    };
    for (int32_t call = 0; call < C_VEdgeAnalyser::kBlockLength; ++call) {
        setBand10([&](int32_t x) { return call < 30 ? caseOf(x).value : int16_t{0}; });
        Process();
    }
    setBand10([](int32_t) { return int16_t{1300}; });
    Process();
    for (int32_t x = 0; x < kW; ++x) {
        EXPECT_EQ(Strong(10, x) == 0, caseOf(x).staticPos) << "column " << x;
        EXPECT_EQ(Moving(10, x) == 0, caseOf(x).staticWide) << "column " << x;
    }
    setBand10([](int32_t) { return int16_t{-1300}; });
    Process();
    for (int32_t x = 0; x < kW; ++x) {
        EXPECT_EQ(Strong(10, x) == 0, caseOf(x).staticNeg) << "column " << x;
    }
}

TEST_F(VEdgeTest, StaticPolarityOnlyHidesEdgesOfItsOwnSign) {
    const int32_t p = 45 * kW + 20;  // band 11, column 20
    for (int32_t call = 0; call < C_VEdgeAnalyser::kBlockLength; ++call) {
        cur[p] = -1300;
        Process();
    }
    cur[p] = -1300;
    Process();
    EXPECT_EQ(Strong(11, 20), 0);
    cur[p] = 1300;
    Process();
    EXPECT_EQ(Strong(11, 20), -1);
    // A weak edge of the static sign is hidden as well.
    SetAllForeground();
    cur[p] = -300;
    Process();
    EXPECT_EQ(Weak(11, 20), 0);
    cur[p] = 300;
    Process();
    EXPECT_NE(Weak(11, 20), 0);
}

TEST_F(VEdgeTest, MovingNeedsAllFourRowsOfTheBandStrongNeedsOne) {
    Process();
    for (int32_t row = 48; row < 51; ++row) {  // band 12, three rows
        cur[row * kW + 5] = 600;
    }
    cur[48 * kW + 6] = 1300;
    for (int32_t row = 52; row < 56; ++row) {  // band 13, all four rows
        cur[row * kW + 5] = -600;
    }
    Process();
    EXPECT_EQ(Moving(12, 5), 0);
    EXPECT_EQ(Moving(13, 5), -1);
    EXPECT_EQ(Strong(12, 6), -1);
    EXPECT_EQ(Strong(12, 5), 0);
    EXPECT_EQ(Moving(12, 6), 0);  // one row only
    Process();                    // the same picture again: nothing moves
    for (int32_t i = 0; i < kW * 24; ++i) {
        ASSERT_EQ(analyser.VertMoving()[i], 0) << i;
    }
    EXPECT_EQ(Strong(12, 6), -1);
}

TEST_F(VEdgeTest, WeakEdgesNeedForegroundAmongTheirFourSamples) {
    // Half-grid pixel (i, k) samples plane pixels (2i, 2k), (2i, 2k+1), (2i+2, 2k), (2i+2, 2k+1).
    struct Case {
        int32_t dy, dx, difference;
        int32_t weak;
    };
    const Case cases[] = {
        {0, 0, 20, 63}, {0, 1, -20, 63}, {2, 0, 20, 63}, {2, 1, 40, 63},
        {2, 1, 19, 0},  {0, 0, -19, 0},  {1, 0, 60, 0},  {0, 2, 60, 0},
    };
    const int32_t i = 30;  // band 7
    const int32_t k = 12;
    cur[i * kW + k] = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dy << "," << c.dx << " " << c.difference);
        std::fill(prj.begin(), prj.end(), 100);
        prj[(2 * i + c.dy) * kPlaneWidth + 2 * k + c.dx] = static_cast<uint8_t>(100 + c.difference);
        Process();
        EXPECT_EQ(Weak(7, k), c.weak);
    }
    SetAllForeground();
    cur[i * kW + k] = 299;
    Process();
    EXPECT_EQ(Weak(7, k), 0);
    cur[i * kW + k] = -300;
    Process();
    EXPECT_EQ(Weak(7, k), -1);
}

TEST_F(VEdgeTest, LastHalfGridRowAndColumnHaveNoForegroundSample) {
    SetAllForeground();
    cur[(kH - 1) * kW + 10] = 300;
    cur[50 * kW + (kW - 1)] = 300;
    cur[50 * kW + (kW - 2)] = 300;
    Process();
    EXPECT_EQ(Weak(23, 10), 0);
    EXPECT_EQ(Weak(12, kW - 1), 0);
    EXPECT_EQ(Weak(12, kW - 2), -1);
}

TEST(VEdgeAnalyser, FreeIsSafeBeforeInitAndInitCanBeRepeated) {
    C_VEdgeAnalyser analyser;
    analyser.Free();
    ASSERT_TRUE(analyser.Init(6 * 64, 192));
    ASSERT_TRUE(analyser.Init(2 * 64, 192));
    EXPECT_FALSE(analyser.Init(30, 192));  // narrower than the 16 columns a kernel step reads
    EXPECT_EQ(analyser.VertStrong(), nullptr);
    ASSERT_TRUE(analyser.Init(32, 192));
    analyser.Free();
    analyser.Free();
    EXPECT_EQ(analyser.VertStrong(), nullptr);
}

}  // namespace
