// The lookup table of the frame preparation: every projective division is done here, once.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/frame/prj_image_builder.h"
#include "engine/primitives/image_primitives.h"

namespace {

// Running sums and products are held wider than the picture needs: a plane pixel far outside
// the picture (or near the horizon of B, where the denominator approaches 0) must come out as
// "outside", never wrap around into some pixel inside it.
using Wide = __int128;

constexpr int kQuotientBits = 40;
// |F| stays below 2^52, so even the largest plane the allocators can hold keeps every running
// sum below 2^82 and every product below 2^122.
constexpr double kFixedPointLimit = 0x1p52;

// b * 2^20 in single precision, then rounded by adding 0.5 and truncating toward zero.
bool ToFixedPoint(float b, int64_t& out) {
    const double v = double(b * 1048576.0f) + 0.5;
    if (!(v > -kFixedPointLimit && v < kFixedPointLimit)) {
        return false;
    }
    out = static_cast<int64_t>(v);
    return true;
}

// B is projective, so every multiple of it is the same map. The fixed point expects denominators
// of order 1 (a matrix with b8 = 1); a small multiple of B (a picture horizon near the picture's
// top-left pixel makes one) would leave them a few significant bits. Returns the power of two
// that brings the plane's largest denominator into [1, 2); 0 when it is 1 or more already. Scaling
// by a power of two is exact.
int DenominatorExponent(const float B[9], int32_t planeWidth, int32_t planeHeight) {
    double largest = 0;
    for (const int32_t c : {0, planeWidth - 1}) {
        for (const int32_t r : {0, planeHeight - 1}) {
            largest =
                std::max(largest, std::fabs(double(B[6]) * c + double(B[7]) * r + double(B[8])));
        }
    }
    if (!(largest > 0 && largest < 1)) {
        return 0;
    }
    int exponent = 0;
    std::frexp(largest, &exponent);  // largest lies in [2^(exponent - 1), 2^exponent)
    return 1 - exponent;
}

}  // namespace

bool C_PrjImageBuilder::BuildLut() {
    int32_t step = 0;
    m_lut.entries = ImgAlloc32(m_params.planeWidth, m_params.planeHeight, &step);
    if (m_lut.entries == nullptr) {
        return false;
    }
    m_lut.planeWidth = m_params.planeWidth;
    m_lut.planeHeight = m_params.planeHeight;
    m_lut.frameWidth = m_params.frameWidth;
    m_lut.frameHeight = m_params.frameHeight;
    m_lut.count = m_params.planeWidth * m_params.planeHeight;
    return FillLut() && FindOutsideRuns();
}

bool C_PrjImageBuilder::FindOutsideRuns() {
    const int32_t* entries = m_lut.entries;
    const int32_t count = m_lut.count;
    const auto runStartsAt = [&](int32_t k) {
        return entries[k] == 0 && (k == 0 || entries[k - 1] != 0);
    };
    int32_t runs = 0;
    for (int32_t k = 0; k < count; ++k) {
        runs += runStartsAt(k);
    }
    if (runs == 0) {
        return true;
    }
    int32_t step = 0;
    m_lut.outsideRuns = ImgAlloc32(2 * runs, 1, &step);
    if (m_lut.outsideRuns == nullptr) {
        return false;
    }
    int32_t* run = m_lut.outsideRuns;
    for (int32_t k = 0; k < count; ++k) {
        if (runStartsAt(k)) {
            int32_t end = k + 1;
            while (end < count && entries[end] == 0) {
                ++end;
            }
            *run++ = k;
            *run++ = end - k;
        }
    }
    m_lut.outsideRunCount = runs;
    return true;
}

bool C_PrjImageBuilder::FillLut() {
    const int exponent = DenominatorExponent(m_params.B, m_lut.planeWidth, m_lut.planeHeight);
    int64_t F[9];
    for (int i = 0; i < 9; ++i) {
        if (!ToFixedPoint(std::ldexp(m_params.B[i], exponent), F[i])) {
            return false;
        }
    }
    const int32_t W = m_lut.frameWidth, H = m_lut.frameHeight;
    const Wide one = Wide(1) << kQuotientBits;
    int32_t* entry = m_lut.entries;
    for (int32_t r = 0; r < m_lut.planeHeight; ++r) {
        Wide nx = F[2] + Wide(r) * F[1];
        Wide ny = F[5] + Wide(r) * F[4];
        Wide den = F[8] + Wide(r) * F[7];
        for (int32_t c = 0; c < m_lut.planeWidth; ++c) {
            if (den == 0) {
                den = 1;  // the running denominator continues from this 1
            }
            const Wide q = one / den;
            const Wide x = (nx * q) >> kQuotientBits;
            const Wide y = (ny * q) >> kQuotientBits;
            *entry++ = x >= 0 && x < W && y >= 0 && y < H ? static_cast<int32_t>(x + W * y) : 0;
            nx += F[0];
            ny += F[3];
            den += F[6];
        }
    }
    return true;
}
