#include "engine/phase_a/edge_run_analyser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/phase_a/band_runs.h"

namespace {

constexpr int32_t kHeight = 96;

using Runs = std::vector<std::pair<int32_t, int32_t>>;

Runs RunsOf(const BandRunList& list, int32_t band) {
    Runs runs;
    for (int32_t k = 0; k < list.count[band]; ++k) {
        runs.emplace_back(list.Row(band)[k].start, list.Row(band)[k].end);
    }
    return runs;
}

// Half-grid images of two analysed frames, for a grid of `lanes` lanes.
class EdgeRunTest : public ::testing::Test {
protected:
    void Make(int32_t lanes) {
        a = lanes * 32;
        cur.assign(a * kHeight, 0);
        prev.assign(a * kHeight, 0);
        ASSERT_TRUE(analyser.Init(a, kHeight));
    }
    void SetUp() override { Make(1); }

    void Fill(std::vector<int16_t>& image, int32_t row, int32_t x0, int32_t x1, int16_t value) {
        for (int32_t x = x0; x <= x1; ++x) {
            image[row * a + x] = value;
        }
    }
    // A pixel row whose current value is `now` and whose previous value is now - d.
    void Edge(int32_t row, int32_t x0, int32_t x1, int16_t now, int16_t d) {
        Fill(cur, row, x0, x1, now);
        Fill(prev, row, x0, x1, static_cast<int16_t>(now - d));
    }

    void Process() {
        const EdgeRunInput input{cur.data(), prev.data()};
        analyser.Process(&input);
        analyser.GetLists(&lists);
    }

    int32_t a = 0;
    std::vector<int16_t> cur, prev;
    C_EdgeRunAnalyser analyser;
    EdgeRunLists lists;
};

TEST_F(EdgeRunTest, UnchangedPictureKeepsOnlyTheStrongEdges) {
    Fill(cur, 41, 4, 20, 700);
    Fill(cur, 61, 4, 20, -900);
    prev = cur;
    Process();
    EXPECT_EQ(RunsOf(lists.strong, 10), (Runs{{4, 20}}));
    EXPECT_EQ(RunsOf(lists.strong, 15), (Runs{{4, 20}}));
    for (const BandRunList* list : {&lists.moving, &lists.motion, &lists.posEdge, &lists.negEdge,
                                    &lists.posEdgeWeak, &lists.negEdgeWeak}) {
        for (int32_t b = 0; b < kBandRowCount; ++b) {
            EXPECT_EQ(list->count[b], 0);
        }
    }
}

TEST_F(EdgeRunTest, ThresholdsAreInclusive) {
    struct Case {
        int16_t now;
        int16_t d;
        bool motion, pos, posWeak, neg, negWeak, moving, strong;
    };
    const Case cases[] = {
        {0, 250, true, false, false, false, false, false, false},
        {0, 249, false, false, false, false, false, false, false},
        {400, 400, true, true, true, false, false, true, false},
        {399, 400, true, false, true, false, false, false, false},
        {400, 399, true, false, true, false, false, false, false},
        {250, 250, true, false, true, false, false, false, false},
        {-400, -400, true, false, false, true, true, true, false},
        {-399, -400, true, false, false, false, true, false, false},
        {-250, -250, true, false, false, false, true, false, false},
        {-249, -250, true, false, false, false, false, false, false},
        {-600, 400, true, false, false, false, false, true, true},
        {599, 0, false, false, false, false, false, false, false},
        {-32768, -32768, true, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cur " << c.now << " d " << c.d);
        std::fill(cur.begin(), cur.end(), 0);
        std::fill(prev.begin(), prev.end(), 0);
        Edge(22, 3, 14, c.now, c.d);
        Process();
        const Runs set{{3, 14}};
        EXPECT_EQ(RunsOf(lists.motion, 5), c.motion ? set : Runs{});
        EXPECT_EQ(RunsOf(lists.posEdge, 5), c.pos ? set : Runs{});
        EXPECT_EQ(RunsOf(lists.posEdgeWeak, 5), c.posWeak ? set : Runs{});
        EXPECT_EQ(RunsOf(lists.negEdge, 5), c.neg ? set : Runs{});
        EXPECT_EQ(RunsOf(lists.negEdgeWeak, 5), c.negWeak ? set : Runs{});
        EXPECT_EQ(RunsOf(lists.moving, 5), c.moving ? set : Runs{});
        EXPECT_EQ(RunsOf(lists.strong, 5), c.strong ? set : Runs{});
    }
}

TEST_F(EdgeRunTest, RunsNeedEightCellsAndStayOffTheBorderColumns) {
    Edge(8, 5, 11, 500, 500);   // band 2: 7 cells, dropped
    Edge(12, 5, 12, 500, 500);  // band 3: 8 cells
    // Band 4: one set pixel per column, spread over the band's four rows.
    for (int32_t x = 10; x < 18; ++x) {
        Edge(16 + x % 4, x, x, 500, 500);
    }
    Edge(20, 0, 31, 500, 500);  // band 5: the whole row
    Edge(24, 0, 8, 500, 500);   // band 6: 9 cells from column 0, 7 of them inside
    Edge(28, 2, 9, 500, 500);   // band 7: two runs one unset cell apart
    Edge(28, 11, 18, 500, 500);
    Edge(28, 20, 27, 500, 500);
    Process();
    EXPECT_EQ(RunsOf(lists.posEdge, 2), Runs{});
    EXPECT_EQ(RunsOf(lists.posEdge, 3), (Runs{{5, 12}}));
    EXPECT_EQ(RunsOf(lists.posEdge, 4), (Runs{{10, 17}}));
    EXPECT_EQ(RunsOf(lists.posEdge, 5), (Runs{{2, 29}}));
    EXPECT_EQ(RunsOf(lists.posEdge, 6), Runs{});
    EXPECT_EQ(RunsOf(lists.posEdge, 7), (Runs{{2, 9}, {11, 18}, {20, 27}}));
    EXPECT_EQ(RunsOf(lists.moving, 7), (Runs{{2, 9}, {11, 18}, {20, 27}}));
}

TEST_F(EdgeRunTest, FirstAndLastBandRowsStayEmpty) {
    for (int32_t row = 0; row < kHeight; ++row) {
        Edge(row, 0, a - 1, 1000, 1000);
    }
    Process();
    for (const BandRunList* list :
         {&lists.moving, &lists.motion, &lists.strong, &lists.posEdge, &lists.posEdgeWeak}) {
        EXPECT_EQ(list->count[0], 0);
        EXPECT_EQ(list->count[23], 0);
        for (int32_t b = 1; b < 23; ++b) {
            EXPECT_EQ(RunsOf(*list, b), (Runs{{2, a - 3}})) << b;
        }
    }
}

TEST_F(EdgeRunTest, PreviousListsAreTheCurrentListsOfTheCallBefore) {
    Edge(40, 4, 20, 700, 700);
    Process();
    EXPECT_EQ(RunsOf(lists.moving, 10), (Runs{{4, 20}}));
    lists.moving.Row(10)[0].label = 2;  // as the motion voting does
    const BandRunList firstMoving = lists.moving;

    std::fill(cur.begin(), cur.end(), 0);
    prev.assign(cur.size(), 0);
    Edge(60, 8, 25, 700, 700);
    Process();
    EXPECT_EQ(lists.movingPrev.runs, firstMoving.runs);
    EXPECT_EQ(RunsOf(lists.movingPrev, 10), (Runs{{4, 20}}));
    EXPECT_EQ(lists.movingPrev.Row(10)[0].label, 2);
    EXPECT_EQ(RunsOf(lists.strongPrev, 10), (Runs{{4, 20}}));
    EXPECT_EQ(RunsOf(lists.moving, 15), (Runs{{8, 25}}));
    EXPECT_EQ(lists.moving.count[10], 0);
    EXPECT_EQ(lists.moving.Row(15)[0].label, 0);

    Process();  // the third call overwrites the lists of the first
    EXPECT_EQ(lists.moving.runs, firstMoving.runs);
    EXPECT_EQ(RunsOf(lists.movingPrev, 15), (Runs{{8, 25}}));
}

TEST_F(EdgeRunTest, CandidateWithBothPolaritiesIsSplitBetweenThem) {
    Edge(20, 4, 12, 500, 500);     // positive edge
    Edge(20, 13, 17, -500, 500);   // moving, of neither polarity
    Edge(20, 18, 27, -500, -500);  // negative edge
    Edge(40, 4, 13, -500, -500);   // band 10: negative left of positive
    Edge(41, 14, 27, 500, 500);
    Edge(60, 4, 20, 500, 500);  // band 15: positive only
    Edge(61, 4, 20, 500, 400);
    Edge(80, 4, 12, 500, 500);  // band 20: one polarity per candidate, one unset cell apart
    Edge(80, 14, 22, -500, -500);
    Process();
    EXPECT_EQ(RunsOf(lists.moving, 5), (Runs{{4, 15}, {16, 27}}));
    EXPECT_EQ(RunsOf(lists.moving, 10), (Runs{{4, 13}, {14, 27}}));
    EXPECT_EQ(RunsOf(lists.moving, 15), (Runs{{4, 20}}));
    EXPECT_EQ(RunsOf(lists.moving, 20), (Runs{{4, 12}, {14, 22}}));
    EXPECT_EQ(lists.moving.Row(5)[1].label, 0);
}

TEST_F(EdgeRunTest, SplitsBeyondTheRoomOfABandRowAreDropped) {
    // Three candidates, each with both polarities over the same columns (in different rows of
    // the band), become six runs; a one-lane band row has room for four.
    for (int32_t x0 : {2, 11, 20}) {
        Edge(28, x0, x0 + 7, 500, 500);
        Edge(29, x0, x0 + 7, -500, -500);
    }
    Edge(32, 2, 29, 500, 500);  // the next band row
    Process();
    EXPECT_EQ(RunsOf(lists.moving, 7), (Runs{{2, 5}, {6, 9}, {11, 14}, {15, 18}}));
    EXPECT_EQ(RunsOf(lists.moving, 8), (Runs{{2, 29}}));
}

TEST(SplitMovingCandidate, CutsBetweenThePolarities) {
    struct Case {
        int32_t start, end, posFirst, posLast, negFirst, negLast;
        int32_t cut;  // last column of the left run
    };
    const Case cases[] = {
        {4, 27, 4, 12, 18, 27, 15},  // positive left
        {4, 27, 18, 27, 4, 12, 15},  // negative left
        {4, 27, 4, 27, 4, 27, 15},   // both over the whole candidate
        {4, 27, 10, 27, 4, 20, 15},  // overlapping
        {2, 9, 2, 9, 9, 9, 8},       // the cut keeps the right run non-empty
        {2, 9, 2, 2, 2, 9, 2},       // and the left one
    };
    for (const Case& c : cases) {
        BandRun runs[2];
        SplitMovingCandidate(c.start, c.end, c.posFirst, c.posLast, c.negFirst, c.negLast, runs);
        EXPECT_EQ(runs[0].start, c.start);
        EXPECT_EQ(runs[0].end, c.cut);
        EXPECT_EQ(runs[1].start, c.cut + 1);
        EXPECT_EQ(runs[1].end, c.end);
        EXPECT_EQ(runs[0].label, 0);
        EXPECT_EQ(runs[1].label, 0);
    }
}

TEST_F(EdgeRunTest, SixLaneGridAndReinitialisation) {
    C_EdgeRunAnalyser never;
    never.Free();  // safe on a stage never initialised
    Make(6);
    Edge(50, 100, 180, 800, 800);
    Process();
    EXPECT_EQ(RunsOf(lists.moving, 12), (Runs{{100, 180}}));
    EXPECT_EQ(lists.moving.Room(), 24);
    Make(2);
    Process();
    EXPECT_EQ(lists.moving.gridWidth, 64);
}

}  // namespace
