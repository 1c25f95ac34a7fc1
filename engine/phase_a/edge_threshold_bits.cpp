/*
 * Turns one row of 16-bit edge values into two bit rows, one word per 64 columns: columns at or
 * above the threshold and columns at or below its negation. Whole 16-column chunks use SSE2
 * comparisons.
 */
#include "engine/phase_a/edge_threshold_bits.h"

#include <emmintrin.h>

#include <algorithm>

#include "engine/phase_a/column_bit_rows.h"

// Sixteen columns at a time with SSE2, which every x86-64 processor has: the compiler does not
// turn a comparison loop that gathers bits into a byte mask move by itself.
void ThresholdEdgeRow(const int16_t* row, int32_t width, int16_t threshold, uint64_t* atLeast,
                      uint64_t* atMost) {
    constexpr int32_t kChunk = 16;
    // The comparisons are strict, so threshold - 1 with greater-than gives >= threshold, and 1 -
    // threshold with less-than gives <= -threshold.
    const __m128i aboveLimit = _mm_set1_epi16(static_cast<int16_t>(threshold - 1));
    const __m128i belowLimit = _mm_set1_epi16(static_cast<int16_t>(1 - threshold));
    for (int32_t begin = 0, w = 0; begin < width; begin += kColumnsPerWord, ++w) {
        const int32_t end = std::min(begin + kColumnsPerWord, width);
        uint64_t high = 0;
        uint64_t low = 0;
        int32_t x = begin;
        for (; x + kChunk <= end; x += kChunk) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 8));
            // Saturating packing keeps the 0 and -1 lane masks as bytes in column order, so the
            // byte mask move yields one bit per column.
            const auto highChunk = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(
                _mm_cmpgt_epi16(left, aboveLimit), _mm_cmpgt_epi16(right, aboveLimit))));
            const auto lowChunk = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(
                _mm_cmplt_epi16(left, belowLimit), _mm_cmplt_epi16(right, belowLimit))));
            high |= uint64_t{highChunk} << (x - begin);
            low |= uint64_t{lowChunk} << (x - begin);
        }
        // Columns left after the last whole chunk of a word are done one by one: width 40 leaves
        // columns 32 to 39.
        for (; x < end; ++x) {
            high |= uint64_t{row[x] >= threshold} << (x - begin);
            low |= uint64_t{row[x] <= -threshold} << (x - begin);
        }
        atLeast[w] = high;
        atMost[w] = low;
    }
}
