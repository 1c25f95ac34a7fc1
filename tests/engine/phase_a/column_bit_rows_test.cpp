// Column bit rows: setting spans of columns and asking whether a span holds a set column, across
// word boundaries, against a column-by-column reading.
#include "engine/phase_a/column_bit_rows.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Three words of columns, so spans and lookups cross two word boundaries.
constexpr int32_t kColumns = 3 * kColumnsPerWord;

// Column x lives in word x / kColumnsPerWord at bit x % kColumnsPerWord.
bool Bit(uint64_t* row, int32_t x) {
    return ((row[x / kColumnsPerWord] >> (x % kColumnsPerWord)) & 1) != 0;
}

TEST(ColumnBitRows, SetColumnsSetsTheSpanOnlyAndKeepsTheFrameClear) {
    struct Span {
        int32_t first;
        int32_t last;
    };
    // The spans cover a single column, one word's inside, a word boundary, and the first and last
    // columns.
    for (const Span span : {Span{0, 0}, Span{2, 61}, Span{63, 64}, Span{4, kColumns - 1},
                            Span{0, kColumns - 1 - 4}}) {
        ColumnBitRows rows;
        rows.Allocate(kColumns, 2);
        uint64_t* row = rows.Row(1);
        SetColumns(row, span.first, span.last);
        for (int32_t x = 0; x < kColumns; ++x) {
            EXPECT_EQ(Bit(row, x), x >= span.first && x <= span.last) << span.first << " " << x;
        }
        // The words just before and after a row must stay zero, so SetColumns writes no bit
        // outside its span.
        EXPECT_EQ(row[-1], 0u);
        EXPECT_EQ(row[rows.Words()], 0u);
    }
}

TEST(ColumnBitRows, AnyColumnSetFindsTheOneSetColumnInEverySpanHoldingIt) {
    // Single set columns at both ends of words; every span first..last is checked, so AnyColumnSet
    // must answer true exactly when the span contains that column.
    for (const int32_t column : {0, 1, 63, 64, 100, 127, 128, kColumns - 1}) {
        ColumnBitRows rows;
        rows.Allocate(kColumns, 1);
        SetColumns(rows.Row(0), column, column);
        for (int32_t first = 0; first < kColumns; ++first) {
            for (int32_t last = first; last < kColumns; ++last) {
                ASSERT_EQ(AnyColumnSet(rows.Row(0), first, last), first <= column && column <= last)
                    << column << ": " << first << ".." << last;
            }
        }
    }
}

}  // namespace
