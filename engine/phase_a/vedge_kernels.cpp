#include "engine/phase_a/vedge_kernels.h"

#include <emmintrin.h>

namespace {

constexpr int32_t kRowsPerBand = 4;

__m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

void Store(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

__m128i Bytes(int32_t value) {
    return _mm_set1_epi8(static_cast<char>(value));
}

__m128i Words(int32_t value) {
    return _mm_set1_epi16(static_cast<int16_t>(value));
}

// Masks of sixteen 16-bit pixels, two vectors, as sixteen 0/255 bytes.
__m128i Pack(__m128i low, __m128i high) {
    return _mm_packs_epi16(low, high);
}

// Sixteen pixels where v >= t, and where v <= -t, as 0/255 bytes (t > 0).
__m128i AtLeast(const __m128i v[2], int32_t t) {
    return Pack(_mm_cmpgt_epi16(v[0], Words(t - 1)), _mm_cmpgt_epi16(v[1], Words(t - 1)));
}

__m128i AtMost(const __m128i v[2], int32_t t) {
    return Pack(_mm_cmpgt_epi16(Words(t + 1), v[0]), _mm_cmpgt_epi16(Words(t + 1), v[1]));
}

// The next count of one condition: reset or kept by keep, plus one where mask is 255.
__m128i Counted(__m128i count, __m128i keep, __m128i mask) {
    return _mm_sub_epi8(_mm_and_si128(count, keep), mask);
}

// abs(v), saturated: -32768 gives 32767, which every threshold here treats alike.
__m128i Magnitude(__m128i v) {
    return _mm_max_epi16(v, _mm_subs_epi16(_mm_setzero_si128(), v));
}

// Sixteen pixels where the 16-bit values exceed t, as 0/255 bytes.
__m128i Above(const __m128i a[2], int32_t t) {
    return Pack(_mm_cmpgt_epi16(a[0], Words(t)), _mm_cmpgt_epi16(a[1], Words(t)));
}

// 16-bit masks where abs(v) >= 500 and abs(v - u) >= 500; the saturated differences keep the
// comparison exact.
__m128i MovingHalf(__m128i v, __m128i u, __m128i magnitude) {
    const __m128i limit = Words(499);
    const __m128i changed = _mm_or_si128(_mm_cmpgt_epi16(_mm_subs_epi16(v, u), limit),
                                         _mm_cmpgt_epi16(_mm_subs_epi16(u, v), limit));
    return _mm_and_si128(_mm_cmpgt_epi16(magnitude, limit), changed);
}

// The band masks of sixteen columns, accumulated over the rows of the band.
struct BandMasks {
    __m128i strong = _mm_setzero_si128();
    __m128i weak = _mm_setzero_si128();
    __m128i moving = Bytes(0xFF);
};

void AddRow(const VEdgeBandSource& s, int32_t p, BandMasks& band) {
    const __m128i v[2] = {Load(s.cur + p), Load(s.cur + p + 8)};
    const __m128i u[2] = {Load(s.prev + p), Load(s.prev + p + 8)};
    const __m128i magnitude[2] = {Magnitude(v[0]), Magnitude(v[1])};
    const __m128i negative = Pack(_mm_cmpgt_epi16(_mm_setzero_si128(), v[0]),
                                  _mm_cmpgt_epi16(_mm_setzero_si128(), v[1]));
    // An edge is left out where the static mask of its own sign is set.
    const __m128i staticOfSign = _mm_or_si128(_mm_and_si128(negative, Load(s.staticNeg + p)),
                                              _mm_andnot_si128(negative, Load(s.staticPos + p)));
    const __m128i strong = _mm_andnot_si128(staticOfSign, Above(magnitude, 1299));
    const __m128i weak = _mm_andnot_si128(staticOfSign, Above(magnitude, 299));
    const __m128i moving = _mm_andnot_si128(
        Load(s.staticWide + p),
        Pack(MovingHalf(v[0], u[0], magnitude[0]), MovingHalf(v[1], u[1], magnitude[1])));
    band.strong = _mm_or_si128(band.strong, strong);
    band.weak = _mm_or_si128(band.weak, _mm_and_si128(weak, Load(s.level + p)));
    band.moving = _mm_and_si128(band.moving, moving);
}

// Sixteen mask bytes widened with their sign to 32-bit cells.
void StoreWidened(int32_t* cells, __m128i bytes) {
    const __m128i low = _mm_unpacklo_epi8(bytes, bytes);
    const __m128i high = _mm_unpackhi_epi8(bytes, bytes);
    Store(cells, _mm_srai_epi32(_mm_unpacklo_epi16(low, low), 24));
    Store(cells + 4, _mm_srai_epi32(_mm_unpackhi_epi16(low, low), 24));
    Store(cells + 8, _mm_srai_epi32(_mm_unpacklo_epi16(high, high), 24));
    Store(cells + 12, _mm_srai_epi32(_mm_unpackhi_epi16(high, high), 24));
}

// Runs step(x) for x = 0, 16, ... over w >= 16 columns; the last step starts at w - 16 and may
// repeat columns, which only steps that recompute their output may do.
template <typename Step>
void ForEachSixteen(int32_t w, Step step) {
    for (int32_t x = 0; x < w; x += 16) {
        step(x + 16 <= w ? x : w - 16);
    }
}

}  // namespace

void VEdgeCountFrames(const int16_t* cur, uint8_t keep, uint8_t* wide, uint8_t* pos, uint8_t* neg,
                      int32_t n) {
    const __m128i keepBytes = Bytes(keep);
    int32_t p = 0;
    for (; p + 16 <= n; p += 16) {
        const __m128i v[2] = {Load(cur + p), Load(cur + p + 8)};
        const __m128i large = _mm_or_si128(AtLeast(v, 300), AtMost(v, -300));
        Store(wide + p, Counted(Load(wide + p), keepBytes, large));
        Store(pos + p, Counted(Load(pos + p), keepBytes, AtLeast(v, 200)));
        Store(neg + p, Counted(Load(neg + p), keepBytes, AtMost(v, -200)));
    }
    for (; p < n; ++p) {
        const int16_t v = cur[p];
        wide[p] = static_cast<uint8_t>((wide[p] & keep) + (v >= 300 || v <= -300));
        pos[p] = static_cast<uint8_t>((pos[p] & keep) + (v >= 200));
        neg[p] = static_cast<uint8_t>((neg[p] & keep) + (v <= -200));
    }
}

void VEdgeCountReached(const uint8_t* count, uint8_t frames, uint8_t* mask, int32_t n) {
    const __m128i highestShort = Bytes(frames - 1);
    int32_t p = 0;
    for (; p + 16 <= n; p += 16) {
        const __m128i below =
            _mm_cmpeq_epi8(_mm_subs_epu8(Load(count + p), highestShort), _mm_setzero_si128());
        Store(mask + p, _mm_xor_si128(below, Bytes(0xFF)));
    }
    for (; p < n; ++p) {
        mask[p] = count[p] >= frames ? 255 : 0;
    }
}

void VEdgeCountForeground(const uint8_t* prj, const uint8_t* bg8, uint8_t* samples, int32_t w) {
    const __m128i lowBytes = Words(0x00FF);
    // 0/1 bytes where abs(prj - bg8) >= 20; a 16-bit lane then holds the bytes of one column.
    const auto foreground = [&](int32_t i) {
        const __m128i a = Load(prj + i);
        const __m128i b = Load(bg8 + i);
        const __m128i difference = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
        const __m128i below =
            _mm_cmpeq_epi8(_mm_subs_epu8(difference, Bytes(19)), _mm_setzero_si128());
        return _mm_andnot_si128(below, Bytes(1));
    };
    const auto columns = [&](__m128i pairs) {
        return _mm_add_epi16(_mm_and_si128(pairs, lowBytes), _mm_srli_epi16(pairs, 8));
    };
    ForEachSixteen(w, [&](int32_t x) {
        Store(samples + x,
              _mm_packus_epi16(columns(foreground(2 * x)), columns(foreground(2 * x + 16))));
    });
    samples[w - 1] = 0;
}

void VEdgeForegroundLevel(const uint8_t* above, const uint8_t* below, uint8_t* level, int32_t w) {
    // 255 * c / 4 for c = 0..4 is 64 * c - 1 modulo 256, or 0 for c = 0. The shift works in
    // 16-bit lanes: the bit that c = 4 carries into the next byte is masked off.
    ForEachSixteen(w, [&](int32_t x) {
        const __m128i count = _mm_add_epi8(Load(above + x), Load(below + x));
        const __m128i times64 = _mm_and_si128(_mm_slli_epi16(count, 6), Bytes(0xC0));
        const __m128i any = _mm_xor_si128(_mm_cmpeq_epi8(count, _mm_setzero_si128()), Bytes(0xFF));
        Store(level + x, _mm_add_epi8(times64, any));
    });
}

void VEdgeReduceBand(const VEdgeBandSource& source, int32_t w, int32_t* strong, int32_t* weak,
                     int32_t* moving) {
    ForEachSixteen(w, [&](int32_t x) {
        BandMasks band;
        for (int32_t r = 0; r < kRowsPerBand; ++r) {
            AddRow(source, r * w + x, band);
        }
        StoreWidened(strong + x, band.strong);
        StoreWidened(weak + x, band.weak);
        StoreWidened(moving + x, band.moving);
    });
}
