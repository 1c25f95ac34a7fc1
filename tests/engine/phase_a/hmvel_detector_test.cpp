#include "engine/phase_a/hmvel_detector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/phase_a/hmotion_block.h"
#include "engine/phase_a/hmvel_ex_detector.h"

namespace {

constexpr int32_t kRows = 24;

std::vector<int32_t> RowsOf(int32_t first, int32_t count) {
    std::vector<int32_t> rows;
    for (int32_t r = first; r < first + count; ++r) {
        if (r >= 0 && r < kRows) {
            rows.push_back(r);
        }
    }
    return rows;
}

void Feed(C_HMVelDetector& detector, const std::vector<int32_t>& rows) {
    detector.Update(static_cast<int32_t>(rows.size()), rows.data());
}

struct FrontCase {
    int32_t cellSize;
    int32_t direction;
};

class FrontFollowing : public ::testing::TestWithParam<FrontCase> {};

// A front of one cell size moving one cell per call is reported from the call in which its
// track has advanced past the moves threshold, as the rows the front occupies in that call.
TEST_P(FrontFollowing, FrontMovingOneCellPerCallIsReportedWhereItIs) {
    const auto [c, direction] = GetParam();
    C_HMVelDetector detector;
    ASSERT_TRUE(detector.Init(c, kRows, direction));
    const int32_t firstReport = c == 4 ? 4 : 5;
    const int32_t step = direction == 0 ? c : -c;
    const int32_t start = direction == 0 ? c : (kRows / c - 1) * c;
    Feed(detector, {});
    int32_t reports = 0;
    for (int32_t t = 0;; ++t) {
        const int32_t front = start + t * step;
        if (front < 0 || front + c > kRows) {
            break;
        }
        Feed(detector, RowsOf(front, c));
        SCOPED_TRACE(testing::Message() << "call " << t << " front " << front);
        if (t < firstReport) {
            EXPECT_EQ(detector.IntervalCount(), 0);
            continue;
        }
        // The detector starts no track in the last three cells ahead, so the front is followed
        // while it started at least that far from the end.
        ASSERT_EQ(detector.IntervalCount(), 1);
        EXPECT_EQ(detector.Intervals()[0].first, front);
        EXPECT_EQ(detector.Intervals()[0].last, front + c - 1);
        EXPECT_EQ(detector.Intervals()[0].cellSize, c);
        ++reports;
    }
    EXPECT_GT(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(AllSizesBothDirections, FrontFollowing,
                         ::testing::Values(FrontCase{1, 0}, FrontCase{2, 0}, FrontCase{3, 0},
                                           FrontCase{4, 0}, FrontCase{1, 1}, FrontCase{2, 1},
                                           FrontCase{3, 1}, FrontCase{4, 1}),
                         [](const ::testing::TestParamInfo<FrontCase>& info) {
                             return "Cells" + std::to_string(info.param.cellSize) + "Direction" +
                                    std::to_string(info.param.direction);
                         });

TEST(HMVelDetector, StandingFrontAndWrongDirectionAreNotReported) {
    for (int32_t direction = 0; direction < 2; ++direction) {
        C_HMVelDetector detector;
        ASSERT_TRUE(detector.Init(1, kRows, direction));
        for (int32_t t = 0; t < 30; ++t) {
            Feed(detector, RowsOf(10, 3));
            EXPECT_EQ(detector.IntervalCount(), 0);
            EXPECT_EQ(detector.TrackCount(), 0);
        }
        // A front moving against the detector's direction.
        for (int32_t t = 0; t < 15; ++t) {
            Feed(detector, RowsOf(direction == 0 ? 20 - t : 3 + t, 1));
            EXPECT_EQ(detector.IntervalCount(), 0) << "call " << t;
        }
    }
}

TEST(HMVelDetector, ScatteredNoiseIsNotReported) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> row(0, kRows - 1);
    std::uniform_int_distribution<int32_t> count(0, 2);
    std::vector<C_HMVelExDetector> detectors(2);
    ASSERT_TRUE(detectors[0].Init(kRows, 0));
    ASSERT_TRUE(detectors[1].Init(kRows, 1));
    for (int32_t t = 0; t < 500; ++t) {
        std::vector<int32_t> rows;
        for (int32_t i = count(random); i > 0; --i) {
            rows.push_back(row(random));
        }
        for (auto& detector : detectors) {
            detector.Update(static_cast<int32_t>(rows.size()), rows.data());
            EXPECT_EQ(detector.MergedCount(), 0) << "call " << t;
        }
    }
}

TEST(HMVelDetector, EmptyCallClearsCellsAndTracks) {
    C_HMVelDetector detector;
    ASSERT_TRUE(detector.Init(1, kRows, 0));
    for (int32_t t = 0; t < 8; ++t) {
        Feed(detector, RowsOf(2 + t, 1));
    }
    ASSERT_EQ(detector.TrackCount(), 1);
    ASSERT_EQ(detector.IntervalCount(), 1);
    Feed(detector, {});
    EXPECT_EQ(detector.TrackCount(), 0);
    EXPECT_EQ(detector.IntervalCount(), 0);
}

// Drives cell k of cell size c to state 3 with a front entering from behind: rows of its rear
// half, then of its front half. Returns the track count after the second call.
int32_t TracksStartedAtCell(int32_t direction, int32_t k, int32_t c = 1) {
    C_HMVelDetector detector;
    EXPECT_TRUE(detector.Init(c, kRows, direction));
    Feed(detector, {});
    Feed(detector, RowsOf(direction == 0 ? k * c : (k + 1) * c, c));
    Feed(detector, RowsOf(direction == 0 ? (k + 1) * c : k * c, c));
    return detector.TrackCount();
}

TEST(HMVelDetector, NoTrackStartsInTheLastThreeCellsAhead) {
    EXPECT_EQ(TracksStartedAtCell(0, 20), 1);
    EXPECT_EQ(TracksStartedAtCell(0, 21), 0);
    EXPECT_EQ(TracksStartedAtCell(0, 22), 0);
    EXPECT_EQ(TracksStartedAtCell(1, 3), 1);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(TracksStartedAtCell(1, k), 0) << k;
    }
    // Direction 0 compares the cell index with the band-row count, whatever the cell size, so
    // larger cells start tracks up to their second-to-last cell; direction 1 counts cells.
    EXPECT_EQ(TracksStartedAtCell(0, 10, 2), 1);
    EXPECT_EQ(TracksStartedAtCell(0, 4, 4), 1);
    EXPECT_EQ(TracksStartedAtCell(1, 3, 3), 1);
    EXPECT_EQ(TracksStartedAtCell(1, 2, 3), 0);
    EXPECT_EQ(TracksStartedAtCell(1, 2, 4), 0);
}

// A track that reaches the cell behind a younger track's cell while both cells are crossed
// stays behind it: the younger track is kept on its cell and the older one cannot advance.
TEST(HMVelDetector, TrackOnACrossedCellIsKeptBeforeAnotherCanAdvanceOntoIt) {
    C_HMVelDetector detector;
    ASSERT_TRUE(detector.Init(1, kRows, 0));
    Feed(detector, {7});
    Feed(detector, {2, 5});
    Feed(detector, {3, 6, 7});  // cells 2 and 5 crossed: tracks start on both
    Feed(detector, {4, 6});     // the first advances to cell 3, the second is kept on cell 5
    ASSERT_EQ(detector.TrackCount(), 2);
    Feed(detector, {2, 5, 6, 7});  // cells 4 and 5 crossed
    ASSERT_EQ(detector.TrackCount(), 2);
    EXPECT_EQ(detector.Tracks()[0].cell, 4);
    EXPECT_EQ(detector.Tracks()[0].moves, 3);
    EXPECT_EQ(detector.Tracks()[1].cell, 5);
    EXPECT_EQ(detector.Tracks()[1].moves, 1);
}

TEST(HMVelDetector, NoTrackStartsBehindACellAlreadyCrossed) {
    C_HMVelDetector detector;
    ASSERT_TRUE(detector.Init(1, kRows, 0));
    Feed(detector, {});
    Feed(detector, {6});
    Feed(detector, {7});  // cell 6 crossed: a track starts on it
    ASSERT_EQ(detector.TrackCount(), 1);
    Feed(detector, {5, 7});  // cell 5 entered from behind, the track kept on cell 6
    Feed(detector, {6, 7});  // cell 5 crossed while cell 6 ahead of it is still crossed
    ASSERT_EQ(detector.TrackCount(), 1);
    EXPECT_EQ(detector.Tracks()[0].cell, 6);
}

TEST(HMVelExDetector, MergesOnlyIntervalsThatHoldNoMergedOne) {
    MergedInterval list[3] = {};
    int32_t count = 0;
    const struct {
        VelInterval interval;
        int32_t countAfter;
    } steps[] = {
        {{8, 9, 2}, 1},    // first entry
        {{8, 9, 2}, 1},    // equal to a merged one
        {{7, 9, 3}, 1},    // holds a merged one
        {{9, 9, 1}, 2},    // strictly inside a merged one
        {{12, 14, 3}, 3},  // apart
        {{20, 20, 1}, 3},  // list full
    };
    for (const auto& step : steps) {
        MergeInterval(list, count, 3, step.interval);
        EXPECT_EQ(count, step.countAfter) << step.interval.first << ".." << step.interval.last;
    }
    EXPECT_EQ(list[1].first, 9);
    EXPECT_EQ(list[1].cellSize, 1);
    EXPECT_EQ(list[2].last, 14);
}

TEST(HMVelExDetector, FollowsAFrontWithTheCellSizeOfItsSpeed) {
    C_HMVelExDetector detector;
    ASSERT_TRUE(detector.Init(kRows, 0));
    for (int32_t t = 0; t < 8; ++t) {
        const std::vector<int32_t> rows = RowsOf(2 + 2 * t, 2);
        detector.Update(static_cast<int32_t>(rows.size()), rows.data());
    }
    ASSERT_EQ(detector.MergedCount(), 1);
    EXPECT_EQ(detector.Merged()[0].cellSize, 2);
    EXPECT_EQ(detector.Merged()[0].first, 16);
    EXPECT_EQ(detector.Merged()[0].last, 17);
}

TEST(HMotionBlockEx, DetectorsAlternateDirections) {
    C_HMotionBlockEx block;
    ASSERT_TRUE(block.Init(8, 11, kRows));
    EXPECT_EQ(block.FirstColumn(), 8);
    EXPECT_EQ(block.LastColumn(), 11);
    for (int32_t t = 0; t < 8; ++t) {
        const std::vector<int32_t> rows = RowsOf(3 + t, 1);
        for (int32_t i = 0; i < 4; ++i) {
            block.Detector(i).Update(static_cast<int32_t>(rows.size()), rows.data());
        }
    }
    EXPECT_TRUE(block.Detector(0).Reaches(10));
    EXPECT_TRUE(block.Detector(2).Reaches(11));
    EXPECT_FALSE(block.Detector(0).Reaches(12));
    EXPECT_EQ(block.Detector(1).MergedCount(), 0);
    EXPECT_EQ(block.Detector(3).MergedCount(), 0);
}

}  // namespace
