// The masks of the edge-run analysis and the layout of their band bits, shared by the
// per-class builds of the band-bits kernel and the analysis.
#pragma once

#include <cstdint>

enum BandMask {
    kBandChange,       // |now - before| >= 250
    kBandPosEdge,      // now - before >= 400 and now >= 400
    kBandPosEdgeWeak,  // both >= 250
    kBandNegEdge,      // both <= -400
    kBandNegEdgeWeak,  // both <= -250
    kBandMoving,       // |now - before| >= 400 and |now| >= 400
    kBandStrong,       // |now| >= 600
    kBandMaskCount
};

// 64-bit words of one band row of `width` columns; bit x of the row is bit x % 64 of word x / 64.
inline constexpr int32_t BandBitWords(int32_t width) {
    return (width + 63) / 64;
}

// The bits of one band row for every mask from the four pixel rows of width packed int16
// pixels at now and before: a bit is set where its mask holds in one of the four pixels of its
// column. The difference saturates to int16 and the absolute value of -32768 is 32767, as the
// image routines compute them. bits[m] receives BandBitWords(width) words; bits past the width
// are zero.
using BandRowBitsFunction = void (*)(const int16_t* now, const int16_t* before, int32_t width,
                                     uint64_t* const bits[kBandMaskCount]);
