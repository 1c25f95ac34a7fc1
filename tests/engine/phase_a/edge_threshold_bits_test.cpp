// Strong-edge bits of a row against a column-by-column reading, across the sixteen-column chunks
// and the 64-column words.
#include "engine/phase_a/edge_threshold_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ThresholdEdgeRow, SetsTheBitsOfStrongColumnsAndClearsTheRestOfEachWord) {
    constexpr int16_t kThreshold = 1500;
    // Values sit on each side of ±1500 and at the int16 limits; (5x + width) % 9 cycles through
    // all nine because 5 and 9 share no factor.
    constexpr int16_t kValues[] = {-32768, -1501, -1500, -1499, 0, 1499, 1500, 1501, 32767};
    for (const int32_t width : {1, 15, 16, 17, 63, 64, 65, 100, 130}) {
        SCOPED_TRACE(width);
        std::vector<int16_t> row(width);
        for (int32_t x = 0; x < width; ++x) {
            row[x] = kValues[(5 * x + width) % 9];
        }
        const int32_t words = (width + 63) / 64;
        // Both outputs start all ones, so bits past width must be cleared: width 65 must leave
        // bits 1 to 63 of word 1 zero.
        std::vector<uint64_t> atLeast(words, ~uint64_t{0});  // stale bits must not survive
        std::vector<uint64_t> atMost(words, ~uint64_t{0});
        ThresholdEdgeRow(row.data(), width, kThreshold, atLeast.data(), atMost.data());
        for (int32_t x = 0; x < 64 * words; ++x) {
            const bool inRow = x < width;
            EXPECT_EQ((atLeast[x / 64] >> (x % 64)) & 1, inRow && row[x] >= kThreshold) << x;
            // A value exactly at -1500 sets atMost, while -1499 does not.
            EXPECT_EQ((atMost[x / 64] >> (x % 64)) & 1, inRow && row[x] <= -kThreshold) << x;
        }
    }
}

}  // namespace
