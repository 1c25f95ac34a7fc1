/*
 * Tests the run storage kept for each band row. Allocate(a) lays out kBandRowCount rows that start
 * a int32 words apart, each with a zero count. Append fills a row up to its room and refuses any
 * run beyond it. CopyBandRuns overwrites the destination's counts and runs for every row.
 */
#include "engine/phase_a/band_runs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Lanes 1 to 6 give grid widths of 32 to 192, so Room is a/8 runs: 4 for one lane and 24 for six.
TEST(BandRunList, RowsStartGridWidthWordsApart) {
    for (int32_t lanes = 1; lanes <= 6; ++lanes) {
        const int32_t a = lanes * 32;
        BandRunStorage storage;
        ASSERT_TRUE(storage.Allocate(a));
        const BandRunList& list = storage.List();
        EXPECT_EQ(list.Room(), lanes * 4);
        auto* words = reinterpret_cast<int32_t*>(list.runs);
        for (int32_t b = 0; b < kBandRowCount; ++b) {
            EXPECT_EQ(reinterpret_cast<int32_t*>(list.Row(b)), words + b * a);
            EXPECT_EQ(list.count[b], 0);
        }
    }
}

TEST(BandRunList, FullRowDropsFurtherRunsAndLeavesNeighbourRowsAlone) {
    BandRunStorage storage;
    ASSERT_TRUE(storage.Allocate(32));
    const BandRunList& list = storage.List();
    // Filling row 6 first shows that appends refused by a full row 5 never spill into the next
    // row's slots.
    list.Append(6, {100, 100, 1});  // sentinel in the next row
    for (int32_t k = 0; k < 6; ++k) {
        // With a = 32 the room is 4, so Append returns true for k = 0 to 3 and false for k = 4 and
        // 5.
        EXPECT_EQ(list.Append(5, {k, k + 1, 2}), k < 4);
    }
    EXPECT_EQ(list.count[5], 4);
    EXPECT_EQ(list.Row(5)[3].start, 3);
    EXPECT_EQ(list.count[6], 1);
    EXPECT_EQ(list.Row(6)[0].start, 100);
    EXPECT_EQ(list.Row(6)[0].label, 1);
}

TEST(BandRunList, CopyTakesCountsAndRunsOfEveryRow) {
    BandRunStorage a;
    BandRunStorage b;
    ASSERT_TRUE(a.Allocate(64));
    ASSERT_TRUE(b.Allocate(64));
    // Rows 1 to 22 get row % 5 runs each, so rows 0, 5, 10, 15, 20 and 23 stay empty in a.
    for (int32_t row = 1; row < 23; ++row) {
        for (int32_t k = 0; k < row % 5; ++k) {
            a.List().Append(row, {row + k, row + k + 8, k % 3});
        }
    }
    // b's row 0 holds a run that a lacks, so the copy must reset that count to 0.
    b.List().Append(0, {1, 2, 0});
    CopyBandRuns(a.List(), b.List());
    for (int32_t row = 0; row < kBandRowCount; ++row) {
        ASSERT_EQ(b.List().count[row], a.List().count[row]);
        for (int32_t k = 0; k < a.List().count[row]; ++k) {
            EXPECT_EQ(b.List().Row(row)[k].start, row + k);
            EXPECT_EQ(b.List().Row(row)[k].end, row + k + 8);
            EXPECT_EQ(b.List().Row(row)[k].label, k % 3);
        }
    }
}

}  // namespace
