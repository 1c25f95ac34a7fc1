#include "engine/phase_a/band_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Mask m at one pixel, from the difference and the absolute values as the image routines give
// them: saturated to int16, |-32768| = 32767.
bool Holds(int32_t m, int16_t now, int16_t before) {
    const int32_t d = std::clamp(int32_t{now} - before, -32768, 32767);
    const int32_t absD = std::min(d < 0 ? -d : d, 32767);
    const int32_t absNow = std::min(now < 0 ? -int32_t{now} : int32_t{now}, 32767);
    switch (m) {
        case kBandChange:
            return absD >= 250;
        case kBandPosEdge:
            return d >= 400 && now >= 400;
        case kBandPosEdgeWeak:
            return d >= 250 && now >= 250;
        case kBandNegEdge:
            return d <= -400 && now <= -400;
        case kBandNegEdgeWeak:
            return d <= -250 && now <= -250;
        case kBandMoving:
            return absD >= 400 && absNow >= 400;
        default:
            return absNow >= 600;
    }
}

// Widths around the vector chunks and words, pixels mixing the thresholds' neighbours, the
// int16 limits and random values; each band cell against its four pixels.
TEST(BandRowBits, EveryCellIsTheOrOfItsFourPixelsForEveryWidth) {
    std::mt19937 random(11);
    const int16_t special[] = {249,  250,  399,  400,  599,    600,   -249, -250,
                               -399, -400, -599, -600, -32768, 32767, 0};
    const auto pick = [&]() {
        if (random() % 2 == 0) {
            return special[random() % std::size(special)];
        }
        return static_cast<int16_t>(random());
    };
    for (const int32_t width : {4, 5, 15, 16, 17, 31, 33, 63, 64, 65, 70, 127, 130, 192}) {
        for (int32_t trial = 0; trial < 20; ++trial) {
            std::vector<int16_t> now(4 * width);
            std::vector<int16_t> before(4 * width);
            for (int32_t i = 0; i < 4 * width; ++i) {
                now[i] = pick();
                // Mostly single pixels in a cell, so each pixel's part shows.
                before[i] = random() % 4 == 0 ? pick() : now[i];
            }
            std::vector<uint64_t> words(kBandMaskCount * BandBitWords(width), ~uint64_t{0});
            uint64_t* bits[kBandMaskCount];
            for (int32_t m = 0; m < kBandMaskCount; ++m) {
                bits[m] = words.data() + m * BandBitWords(width);
            }
            BandRowBits(now.data(), before.data(), width, bits);
            for (int32_t m = 0; m < kBandMaskCount; ++m) {
                for (int32_t x = 0; x < 64 * BandBitWords(width); ++x) {
                    bool expected = false;
                    for (int32_t r = 0; r < 4 && x < width; ++r) {
                        expected = expected || Holds(m, now[r * width + x], before[r * width + x]);
                    }
                    const bool set = ((bits[m][x / 64] >> (x % 64)) & 1u) != 0;
                    ASSERT_EQ(set, expected) << "width " << width << " mask " << m << " x " << x;
                }
            }
        }
    }
}

}  // namespace
