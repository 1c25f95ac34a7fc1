#include "engine/phase_a/band_bits.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

constexpr int32_t kRowsPerBand = 4;
constexpr int32_t kLanes = 8;  // int16 pixels per vector
constexpr int32_t kChunk = 2 * kLanes;

// A mask holds in a band cell when it holds in one of its pixels, so each mask's deciding
// quantity is carried as its extreme over the four rows and compared once.
struct BandExtremes {
    __m128i rising;   // max over rows of min(d, now): both at least a threshold
    __m128i falling;  // min over rows of max(d, now): both at most a threshold
    __m128i change;   // max of |d|
    __m128i moving;   // max of min(|d|, |now|)
    __m128i strong;   // max of |now|
};

__m128i SaturatedAbs(__m128i v) {
    return _mm_max_epi16(v, _mm_subs_epi16(_mm_setzero_si128(), v));
}

// Eight columns x..x+7 of the four rows, rows `step` pixels apart.
BandExtremes ExtremesOf(const int16_t* now, const int16_t* before, int32_t step) {
    const __m128i lowest = _mm_set1_epi16(INT16_MIN);
    BandExtremes e{lowest, _mm_set1_epi16(INT16_MAX), lowest, lowest, lowest};
    for (int32_t r = 0; r < kRowsPerBand; ++r) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + r * step));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + r * step));
        const __m128i d = _mm_subs_epi16(c, p);
        const __m128i absD = SaturatedAbs(d);
        const __m128i absC = SaturatedAbs(c);
        e.rising = _mm_max_epi16(e.rising, _mm_min_epi16(d, c));
        e.falling = _mm_min_epi16(e.falling, _mm_max_epi16(d, c));
        e.change = _mm_max_epi16(e.change, absD);
        e.moving = _mm_max_epi16(e.moving, _mm_min_epi16(absD, absC));
        e.strong = _mm_max_epi16(e.strong, absC);
    }
    return e;
}

__m128i Above(__m128i v, int16_t threshold) {
    return _mm_cmpgt_epi16(v, _mm_set1_epi16(threshold));
}
__m128i Below(__m128i v, int16_t threshold) {
    return _mm_cmplt_epi16(v, _mm_set1_epi16(threshold));
}

// The masks of eight columns, in BandMask order.
void MasksOf(const BandExtremes& e, __m128i masks[kBandMaskCount]) {
    masks[kBandChange] = Above(e.change, 249);
    masks[kBandPosEdge] = Above(e.rising, 399);
    masks[kBandPosEdgeWeak] = Above(e.rising, 249);
    masks[kBandNegEdge] = Below(e.falling, -399);
    masks[kBandNegEdgeWeak] = Below(e.falling, -249);
    masks[kBandMoving] = Above(e.moving, 399);
    masks[kBandStrong] = Above(e.strong, 599);
}

// Bit i of chunk[m]: mask m at column x + i, for sixteen columns.
void ChunkBits(const int16_t* now, const int16_t* before, int32_t step,
               uint32_t chunk[kBandMaskCount]) {
    __m128i low[kBandMaskCount];
    __m128i high[kBandMaskCount];
    MasksOf(ExtremesOf(now, before, step), low);
    MasksOf(ExtremesOf(now + kLanes, before + kLanes, step), high);
    for (int32_t m = 0; m < kBandMaskCount; ++m) {
        chunk[m] = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low[m], high[m])));
    }
}

// ChunkBits of columns x..x+15, the columns past the width taken as zero pixels, which set no
// mask.
void ChunkBitsAt(const int16_t* now, const int16_t* before, int32_t x, int32_t width,
                 uint32_t chunk[kBandMaskCount]) {
    if (x + kChunk <= width) {
        ChunkBits(now + x, before + x, width, chunk);
        return;
    }
    int16_t nowTail[kRowsPerBand][kChunk] = {};
    int16_t beforeTail[kRowsPerBand][kChunk] = {};
    for (int32_t r = 0; r < kRowsPerBand; ++r) {
        std::copy(now + r * width + x, now + r * width + width, nowTail[r]);
        std::copy(before + r * width + x, before + r * width + width, beforeTail[r]);
    }
    ChunkBits(nowTail[0], beforeTail[0], kChunk, chunk);
}

}  // namespace

void BandRowBits(const int16_t* now, const int16_t* before, int32_t width,
                 uint64_t* const bits[kBandMaskCount]) {
    for (int32_t w = 0; w < BandBitWords(width); ++w) {
        uint64_t word[kBandMaskCount] = {};
        for (int32_t x = 64 * w; x < std::min(64 * w + 64, width); x += kChunk) {
            uint32_t chunk[kBandMaskCount];
            ChunkBitsAt(now, before, x, width, chunk);
            for (int32_t m = 0; m < kBandMaskCount; ++m) {
                word[m] |= uint64_t{chunk[m]} << (x % 64);
            }
        }
        for (int32_t m = 0; m < kBandMaskCount; ++m) {
            bits[m][w] = word[m];
        }
    }
}
