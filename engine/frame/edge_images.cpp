#include "engine/frame/edge_images.h"

#include <cstring>

namespace {

// One row of both derivatives from plane rows r - 2 (a), r - 1 (b) and r (d).
void DerivativeRow(const uint8_t* __restrict a, const uint8_t* __restrict b,
                   const uint8_t* __restrict d, int32_t width, int16_t* __restrict gx,
                   int16_t* __restrict ngy, int16_t* __restrict mag) {
    for (int32_t c = 0; c + 2 < width; ++c) {
        const int16_t h =
            static_cast<int16_t>((a[c] - a[c + 2]) + 2 * (b[c] - b[c + 2]) + (d[c] - d[c + 2]));
        const int16_t v = static_cast<int16_t>((a[c] + 2 * a[c + 1] + a[c + 2]) -
                                               (d[c] + 2 * d[c + 1] + d[c + 2]));
        gx[c] = h;
        ngy[c] = v;
        mag[c] = static_cast<int16_t>((h < 0 ? -h : h) + (v < 0 ? -v : v));
    }
    for (int32_t c = width - 2; c < width; ++c) {
        gx[c] = ngy[c] = mag[c] = 0;
    }
}

// half[j] = sum[2j] + sum[2j + 1].
void PairSums(const int16_t* __restrict sum, int32_t halfWidth, int16_t* __restrict half) {
    for (int32_t j = 0; j < halfWidth; ++j) {
        half[j] = static_cast<int16_t>(sum[2 * j] + sum[2 * j + 1]);
    }
}

// Row i of halfC from the ngy rows 2i and 2i + 1: their column sums (left in upper), summed
// over 5 columns.
void HalfCRow(int16_t* __restrict upper, const int16_t* __restrict lower, int32_t width,
              int16_t* __restrict box, int16_t* __restrict half) {
    for (int32_t c = 0; c < width; ++c) {
        upper[c] = static_cast<int16_t>(upper[c] + lower[c]);
    }
    const int16_t* pair = upper;
    box[0] = box[1] = box[width - 2] = box[width - 1] = 0;
    for (int32_t c = 2; c + 2 < width; ++c) {
        box[c] =
            static_cast<int16_t>(pair[c - 2] + pair[c - 1] + pair[c] + pair[c + 1] + pair[c + 2]);
    }
    PairSums(box, width / 2, half);
}

// Row i (1 .. PH / 2 - 2) of halfB: the 5-row sums of gx at rows 2i and 2i + 1 together weigh
// rows 2i - 2 and 2i + 3 once and the four between twice.
void HalfBRow(const int16_t* gx, int32_t width, int32_t i, int16_t* __restrict box,
              int16_t* __restrict half) {
    const int16_t* __restrict r0 = gx + (2 * i - 2) * width;
    const int16_t* __restrict r1 = r0 + width;
    const int16_t* __restrict r2 = r1 + width;
    const int16_t* __restrict r3 = r2 + width;
    const int16_t* __restrict r4 = r3 + width;
    const int16_t* __restrict r5 = r4 + width;
    for (int32_t c = 0; c < width; ++c) {
        box[c] = static_cast<int16_t>(r0[c] + 2 * (r1[c] + r2[c] + r3[c] + r4[c]) + r5[c]);
    }
    PairSums(box, width / 2, half);
}

}  // namespace

void MakeEdgeImages(const uint8_t* prj, int32_t planeWidth, int32_t planeHeight,
                    const EdgeImageTargets& out) {
    const int32_t PW = planeWidth, PH = planeHeight, HW = PW / 2, HH = PH / 2;
    int16_t* ngyRows[2] = {out.rows, out.rows + PW};
    int16_t* box = out.rows + 2 * PW;
    const size_t twoRows = 2 * static_cast<size_t>(PW) * sizeof(int16_t);
    std::memset(out.gx, 0, twoRows);
    std::memset(out.mag, 0, twoRows);
    std::memset(out.halfC, 0, HW * sizeof(int16_t));  // ngy rows 0 and 1 are 0
    for (int32_t r = 2; r < PH; ++r) {
        const uint8_t* d = prj + r * PW;
        DerivativeRow(d - 2 * PW, d - PW, d, PW, out.gx + r * PW, ngyRows[r & 1], out.mag + r * PW);
        if ((r & 1) != 0) {
            HalfCRow(ngyRows[0], ngyRows[1], PW, box, out.halfC + (r / 2) * HW);
        }
    }
    std::memset(out.halfB, 0, HW * sizeof(int16_t));
    for (int32_t i = 1; i + 1 < HH; ++i) {
        HalfBRow(out.gx, PW, i, box, out.halfB + i * HW);
    }
    std::memset(out.halfB + (HH - 1) * HW, 0, HW * sizeof(int16_t));
}
