// The frame preparation's lookup table: which picture pixel each plane pixel samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/frame/prj_image_builder.h"
#include "sample_scene.h"

namespace {

constexpr int32_t kPW = 64, kPH = 192;

struct Lut {
    C_PrjImageBuilder builder;
    const PrjLookupTable* table = nullptr;

    Lut(int32_t W, int32_t H, std::initializer_list<float> B) {
        PrjImageParams params{W, H, kPW, kPH, {}};
        std::copy(B.begin(), B.end(), params.B);
        EXPECT_TRUE(builder.Init(params));
        table = &builder.LookupTable();
    }
    int32_t At(int32_t c, int32_t r) const { return table->entries[r * kPW + c]; }
};

// Checks every entry against the picture pixel (x, y) that expected gives for (c, r).
void ExpectEntries(const Lut& lut, int32_t W, int32_t H,
                   const std::function<std::pair<int64_t, int64_t>(int32_t, int32_t)>& expected) {
    ASSERT_EQ(lut.table->count, kPW * kPH);
    for (int32_t r = 0; r < kPH; ++r) {
        for (int32_t c = 0; c < kPW; ++c) {
            const auto [x, y] = expected(c, r);
            const bool inside = x >= 0 && x < W && y >= 0 && y < H;
            ASSERT_EQ(lut.At(c, r), inside ? int32_t(x + W * y) : 0) << c << ", " << r;
        }
    }
}

TEST(PrjLookupTable, IdentitySamplesTheSamePixelWhereThePictureHasOne) {
    // The plane reaches past the picture's right edge (W 40) and bottom (H 100).
    Lut lut(40, 100, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    ExpectEntries(lut, 40, 100, [](int32_t c, int32_t r) { return std::pair{c, r}; });
    EXPECT_EQ(lut.At(3, 2), 3 + 40 * 2);
}

TEST(PrjLookupTable, ScaledMatrixSamplesEverySecondPixel) {
    Lut lut(1000, 500, {2, 0, 0, 0, 2, 0, 0, 0, 1});
    ExpectEntries(lut, 1000, 500, [](int32_t c, int32_t r) { return std::pair{2 * c, 2 * r}; });
}

TEST(PrjLookupTable, PositionsRoundDownAndPixelsLeftOrAboveThePictureAreOutside) {
    // x = c / 2 - 3.25, y = r - 7: rounded down, so x = -1 for c = 4 and x = 0 for c = 7.
    Lut lut(200, 300, {0.5f, 0, -3.25f, 0, 1, -7, 0, 0, 1});
    ExpectEntries(lut, 200, 300, [](int32_t c, int32_t r) {
        return std::pair{(2 * c - 13) >> 2, int64_t(r) - 7};  // floor(c / 2 - 3.25)
    });
    EXPECT_EQ(lut.At(6, 7), 0);    // x = -0.25 lies left of the picture
    EXPECT_EQ(lut.At(7, 7), 0);    // x = 0.25: the top-left pixel itself is never sampled
    EXPECT_EQ(lut.At(7, 8), 200);  // (0, 1)
    EXPECT_EQ(lut.At(9, 7), 1);    // (1, 0)
}

TEST(PrjLookupTable, ProjectiveDivisionIsDoneInFixedPoint) {
    // den = 1 + c / 64: plane column 63 of row 100 lies at (31.7.., 50.39..).
    Lut lut(640, 480, {1, 0, 0, 0, 1, 0, 1.0f / 64, 0, 1});
    ExpectEntries(lut, 640, 480, [](int32_t c, int32_t r) {
        const int64_t den = (1 << 20) + c * (1 << 14);
        const int64_t q = (int64_t(1) << 40) / den;
        return std::pair{(int64_t(c) * (1 << 20) * q) >> 40, (int64_t(r) * (1 << 20) * q) >> 40};
    });
    EXPECT_EQ(lut.At(63, 100), 31 + 640 * 50);
}

// Coordinates past 2048 make the fixed-point sums exceed 32 bits.
TEST(PrjLookupTable, WideFramesAndFarPlanesNeverWrapIntoThePicture) {
    // A 4000 pixel wide frame sampled from x = 3000 on.
    Lut wide(4000, 300, {1, 0, 3000, 0, 1, 0, 0, 0, 1});
    ExpectEntries(wide, 4000, 300, [](int32_t c, int32_t r) { return std::pair{3000 + c, r}; });

    // x = 4096 + c: 2^32 in 32-bit fixed point would wrap to column c.
    Lut past(4000, 300, {1, 0, 4096, 0, 1, 0, 0, 0, 1});
    ExpectEntries(past, 4000, 300, [](int32_t c, int32_t r) { return std::pair{4096 + c, r}; });

    // A denominator of 2^-20: every point lies a million times further out.
    Lut horizon(640, 480, {1, 0, 0, 0, 1, 0, 0, 0, 1.0f / (1 << 20)});
    ExpectEntries(horizon, 640, 480, [](int32_t c, int32_t r) {
        return std::pair{int64_t(c) << 20, int64_t(r) << 20};
    });

    // A denominator of exactly 0 at (0, 0) continues from 1: den = 1 + c * 2^20.
    Lut zero(640, 480, {1, 0, 0, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(zero.At(0, 0), 0);
    EXPECT_EQ(zero.At(1, 5), 0 + 640 * 4);  // (1, 5) / (1 + 2^-20), rounded down
}

// B is projective: any multiple of it is the same map. A small multiple (a picture horizon near
// the picture's top-left pixel gives one) must not cost the fixed point its precision.
TEST(PrjLookupTable, EveryMultipleOfAMatrixSamplesWhereItMaps) {
    constexpr int32_t W = 640, H = 480;
    const double map[9] = {4, 1, 100, 0, 2, 20, 0.0003, 0.004, 1};
    for (const double scale : {1.0, 1.0 / 64, 1e-3, 3e-5}) {
        float B[9];
        for (int i = 0; i < 9; ++i) {
            B[i] = static_cast<float>(map[i] * scale);
        }
        Lut lut(W, H, {B[0], B[1], B[2], B[3], B[4], B[5], B[6], B[7], B[8]});
        int wrong = 0;
        for (int32_t r = 0; r < kPH; ++r) {
            for (int32_t c = 0; c < kPW; ++c) {
                const double d = double(B[6]) * c + double(B[7]) * r + double(B[8]);
                const double X = (double(B[0]) * c + double(B[1]) * r + double(B[2])) / d;
                const double Y = (double(B[3]) * c + double(B[4]) * r + double(B[5])) / d;
                if (X < 1 || Y < 1 || X >= W - 1 || Y >= H - 1) {
                    continue;  // a rounding may take it out of the picture
                }
                const int32_t entry = lut.At(c, r);
                wrong += std::abs(entry % W - std::floor(X)) > 1 ||
                         std::abs(entry / W - std::floor(Y)) > 1;
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

// The entry of (c, r) as the table computes it: B scaled by 2^exponent, in 20-bit fixed point,
// divided through a 40-bit reciprocal and rounded down.
std::pair<int64_t, int64_t> FixedPointPosition(const float B[9], int exponent, int32_t c,
                                               int32_t r) {
    int64_t F[9];
    for (int i = 0; i < 9; ++i) {
        F[i] = int64_t(double(std::ldexp(B[i], exponent) * 1048576.0f) + 0.5);
    }
    const int64_t den = F[8] + r * F[7] + c * F[6];
    const int64_t q = (int64_t(1) << 40) / den;
    return {((F[2] + r * F[1] + c * F[0]) * q) >> 40, ((F[5] + r * F[4] + c * F[3]) * q) >> 40};
}

// That position as an entry: 0 outside the picture.
int64_t FixedPointEntry(const float B[9], int exponent, int32_t W, int32_t H, int32_t c,
                        int32_t r) {
    const auto [x, y] = FixedPointPosition(B, exponent, c, r);
    return x >= 0 && x < W && y >= 0 && y < H ? x + int64_t(W) * y : 0;
}

// The power of two that brings the largest denominator at the corners (0 or lastColumn, 0 or
// lastRow) into [1, 2), for denominators below 1.
int DenominatorExponent(const float B[9], int32_t lastColumn, int32_t lastRow) {
    double largest = 0;
    for (const int32_t c : {0, lastColumn}) {
        for (const int32_t r : {0, lastRow}) {
            largest = std::max(largest, std::fabs(double(B[6]) * c + double(B[7]) * r + B[8]));
        }
    }
    int exponent = 0;
    std::frexp(largest, &exponent);
    return 1 - exponent;
}

// How many entries of a PW x 192 plane two scales of B set apart.
int EntriesDiffering(const float B[9], int exponent, int otherExponent, int32_t W, int32_t H,
                     int32_t PW) {
    int differing = 0;
    for (int32_t r = 0; r < kPH; ++r) {
        for (int32_t c = 0; c < PW; ++c) {
            differing += FixedPointEntry(B, exponent, W, H, c, r) !=
                         FixedPointEntry(B, otherExponent, W, H, c, r);
        }
    }
    return differing;
}

// The scale is taken over the plane's own rows and columns: its last row 191 and its last column
// 63, not the row or the column past them.
TEST(PrjLookupTable, FixedPointScaleComesFromTheLastRowAndColumnOfThePlane) {
    struct Case {
        const char* past;
        int32_t W, H;
        float B[9];
        int32_t pastColumn, pastRow;  // the corner past the plane that would set the scale
        int differing;                // entries that scale would change
    };
    const Case cases[] = {
        // Denominator D / 16 with D = 0.25 + 2^-9 + r (2^-8 + 2^-21); x = c / D, y = 2r / D. Row
        // 191 has D = 0.998, just under 1, and B is scaled by 2^5; row 192 (D = 1.002), just over
        // it, would give 2^4, one binary place less, at which the 2^-21 of the row step is
        // rounded off.
        {"row 192",
         640,
         480,
         {1.0f / 16, 0, 0, 0, 2.0f / 16, 0, 0, (0x1p-8f + 0x1p-21f) / 16, (0.25f + 0x1p-9f) / 16},
         kPW - 1,
         kPH,
         413},
        // The same across the columns: D = 2^-7 + c (2^-6 + 2^-21), x = c / D, y = r / D. Column
        // 63 has D = 0.992, column 64 D = 1.008. The frame holds every plane pixel's source, the
        // top-left one aside (column 0 reaches y = 128 r).
        {"column 64",
         30000,
         30000,
         {1.0f / 16, 0, 0, 0, 1.0f / 16, 0, (0x1p-6f + 0x1p-21f) / 16, 0, 0x1p-7f / 16},
         kPW,
         kPH - 1,
         92},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.past);
        const int exponent = DenominatorExponent(t.B, kPW - 1, kPH - 1),
                  pastThePlane = DenominatorExponent(t.B, t.pastColumn, t.pastRow);
        ASSERT_EQ(exponent, 5);
        ASSERT_EQ(pastThePlane, 4);
        const float* B = t.B;
        Lut lut(t.W, t.H, {B[0], B[1], B[2], B[3], B[4], B[5], B[6], B[7], B[8]});
        ExpectEntries(lut, t.W, t.H,
                      [&](int32_t c, int32_t r) { return FixedPointPosition(B, exponent, c, r); });
        // The case tells the two scales apart.
        EXPECT_EQ(EntriesDiffering(B, exponent, pastThePlane, t.W, t.H, kPW), t.differing);
    }
}

// A road 21 m wide in six lanes, seen in a 704 x 576 frame: its largest denominator, -0.49992 at
// plane column 383, would pass -0.5 at column 384. The engine scales B by 2^2, not 2^1.
TEST(PrjLookupTable, AnInitRecordsTableIsScaledOverThePlanesOwnColumns) {
    constexpr int32_t W = 704, H = 576, PW = 6 * 64;
    ORVEX_InitParams params = SampleInitParamsForFrame(6, W, H);
    const AffixmentPoint image[4] = {{137, 504}, {702, 373}, {366, 190}, {154, 222}};
    const AffixmentPoint earth[4] = {{0, 0}, {2100, 0}, {2100, 4809}, {0, 4809}};
    std::copy(std::begin(image), std::end(image), params.scene.image);
    std::copy(std::begin(earth), std::end(earth), params.scene.earth);
    params.scene.leftRoadEdge[0] = image[0];
    params.scene.leftRoadEdge[1] = image[3];
    params.scene.rightRoadEdge[0] = image[1];
    params.scene.rightRoadEdge[1] = image[2];
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
    const float* B = calibration.B;
    ASSERT_EQ(DenominatorExponent(B, PW - 1, kPH - 1), 2);
    ASSERT_EQ(DenominatorExponent(B, PW, kPH - 1), 1);

    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(calibration, W, H, params.frameRate));
    const PrjLookupTable& table = engine.LookupTable();
    ASSERT_EQ(table.planeWidth, PW);
    ASSERT_EQ(table.count, PW * kPH);
    for (int32_t r = 0; r < kPH; ++r) {
        for (int32_t c = 0; c < PW; ++c) {
            ASSERT_EQ(table.entries[r * PW + c], FixedPointEntry(B, 2, W, H, c, r))
                << c << ", " << r;
        }
    }
    EXPECT_EQ(EntriesDiffering(B, 2, 1, W, H, PW), 3884);
}

TEST(PrjLookupTable, MatrixWithoutAFixedPointFormFailsHoldingNothing) {
    C_PrjImageBuilder builder;
    PrjImageParams params{640, 480, kPW, kPH, {1, 0, 0, 0, 1, 0, 0, 0, 1e20f}};
    EXPECT_FALSE(builder.Init(params));
    EXPECT_EQ(builder.LookupTable().entries, nullptr);
    params.B[8] = 1;
    EXPECT_TRUE(builder.Init(params));
    EXPECT_NE(builder.LookupTable().entries, nullptr);
}

}  // namespace
