/*
 * Checks 16-bit scaled add and subtract, absolute value, compare with a constant, 8-bit AND and
 * 16-bit fill against worked values. A scale s divides the wide sum or difference by 2^s with ties
 * to even, and a negative s multiplies. Results saturate to 16 bits, and scales above 16 clear the
 * region. Scaled runs either routine on one row, and the exhaustive test checks scales −20 to 20
 * against ReferenceScaled. The last test records which arguments each routine checks, and in what
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/primitives/image_primitives.h"
#include "reference_primitives.h"
#include "test_image.h"

namespace {

// Scaled addition (or subtraction) of two one-row images.
std::vector<int16_t> Scaled(bool subtract, const std::vector<int16_t>& a,
                            const std::vector<int16_t>& b, int32_t scale) {
    const ImgSize size{static_cast<int32_t>(a.size()), 1};
    // d starts at 12345 so a pixel left unwritten shows. With one row, the 64-byte steps never
    // select a second row.
    std::vector<int16_t> d(a.size(), 12345);
    const auto routine = subtract ? ImgSub16Scaled : ImgAdd16Scaled;
    EXPECT_EQ(routine(a.data(), 64, b.data(), 64, d.data(), 64, size, scale), ImgOk);
    return d;
}

TEST(ScaledArithmetic, SubtractionIsSecondMinusFirst) {
    // Subtraction gives b − a: 32767 − (−32768) = 65535 clamps to 32767, and 3 − 5 = −2. The sums
    // 60000 and −60000 clamp to either end.
    EXPECT_EQ(Scaled(true, {-32768, 5}, {32767, 3}, 0), (std::vector<int16_t>{32767, -2}));
    EXPECT_EQ(Scaled(false, {30000, -30000}, {30000, -30000}, 0),
              (std::vector<int16_t>{32767, -32768}));
}

// Scale 1 halves: 65535 / 2 = 32767.5 rounds to the even 32768 and then clamps to 32767.
TEST(ScaledArithmetic, HalvingRoundsTiesToEvenAndSaturates) {
    // v = 3, 5, -1, -3, 65535
    EXPECT_EQ(Scaled(true, {0, 0, 0, 0, -32768}, {3, 5, -1, -3, 32767}, 1),
              (std::vector<int16_t>{2, 2, 0, -2, 32767}));
    // 65534 / 2 and −65536 / 2 come out exact, so the sum is formed in full and not clamped before
    // halving.
    EXPECT_EQ(Scaled(false, {32767, -32768}, {32767, -32768}, 1),
              (std::vector<int16_t>{32767, -32768}));
}

TEST(ScaledArithmetic, DocumentedScales) {
    // Scale 2 divides by 4: 1.5 → 2, 2.5 → 2, −1.5 → −2, 1.75 → 2. Scale 16 then turns 0.5 and
    // −0.5 into 0 and 65534 / 65536 into 1.
    EXPECT_EQ(Scaled(false, {6, 10, -6, 7}, {0, 0, 0, 0}, 2), (std::vector<int16_t>{2, 2, -2, 2}));
    // v = 32768, 65534, -32768, -65536
    EXPECT_EQ(Scaled(false, {16384, 32767, -16384, -32768}, {16384, 32767, -16384, -32768}, 16),
              (std::vector<int16_t>{0, 1, 0, -1}));
    // Negative scales multiply: −3 gives × 8, so 100 becomes 800 and 40000 clamps to 32767. −16
    // gives × 65536.
    EXPECT_EQ(Scaled(false, {100, 5000}, {0, 0}, -3), (std::vector<int16_t>{800, 32767}));
    EXPECT_EQ(Scaled(false, {1, -1, 0}, {0, 0, 0}, -16), (std::vector<int16_t>{32767, -32768, 0}));
}

TEST(ScaledArithmetic, ScaleAbove16ClearsTheRegionWithoutReadingSources) {
    std::vector<int16_t> d(16, 7);
    // The sources are never read, so one pixel with a zero step stands for each.
    const int16_t one = 1000;
    // Sums lie in [−65536, 65534] and differences in [−65535, 65535]. At scale 17 the quotient
    // therefore lies in [−0.5, 0.5) and rounds to 0 with ties to even; larger scales only shrink
    // it.
    for (int32_t scale : {17, 40, 0x7fffffff}) {
        for (auto routine : {ImgAdd16Scaled, ImgSub16Scaled}) {
            std::fill(d.begin(), d.end(), 7);
            // d + 4 with a 16-byte step makes the 4 x 2 region cover indices 4–7 and 12–15. The
            // other pixels keep 7.
            EXPECT_EQ(routine(&one, 0, &one, 0, d.data() + 4, 16, {4, 2}, scale), ImgOk);
            const std::vector<int16_t> expected = {7, 7, 7, 7, 0, 0, 0, 0, 7, 7, 7, 7, 0, 0, 0, 0};
            EXPECT_EQ(std::vector<int16_t>(d.begin(), d.begin() + 16), expected);
        }
    }
}

// Every scale from -20 to 20 on random and extreme sources against exact rational rounding.
TEST(ScaledArithmetic, EveryScaleMatchesExactRounding) {
    std::mt19937 random(3);
    const ImgSize size{53, 7};
    auto a = TestImage<int16_t>::Packed(size, 0, 6);
    auto b = TestImage<int16_t>::Packed(size, 0, 2);
    a.FillRandom(random);
    b.FillRandom(random);
    const int16_t extremes[] = {-32768, -32767, -1, 0, 1, 32766, 32767};
    for (int32_t i = 0; i < 7; ++i) {
        for (int32_t j = 0; j < 7; ++j) {
            // Pixel i × 7 + j of row 0 pairs extremes[i] in a with extremes[j] in b, covering all
            // 49 ordered pairs. The rest of the image stays random.
            a.set(i * 7 + j, 0, extremes[i]);
            b.set(i * 7 + j, 0, extremes[j]);
        }
    }
    for (int32_t scale = -20; scale <= 20; ++scale) {
        for (bool subtract : {false, true}) {
            auto d = TestImage<int16_t>::Packed(size, 1, 4);
            d.FillRandom(random);
            const TestImage<int16_t> before = d;
            const auto routine = subtract ? ImgSub16Scaled : ImgAdd16Scaled;
            ASSERT_EQ(routine(a.roi(), a.step(), b.roi(), b.step(), d.roi(), d.step(), size, scale),
                      ImgOk);
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    // Formed in 32 bits with b − a for subtraction, so nothing is clamped before
                    // ReferenceScaled.
                    const int32_t v =
                        subtract ? b.get(x, y) - a.get(x, y) : a.get(x, y) + b.get(x, y);
                    ASSERT_EQ(d.get(x, y), ReferenceScaled(v, scale))
                        << "v=" << v << " scale=" << scale;
                }
            }
            EXPECT_EQ(BytesChangedOutsideRegion(before, d), 0u);
        }
    }
}

TEST(PixelArithmetic, AbsoluteValue) {
    const std::vector<int16_t> src = {-32768, -32767, -5, 0, 5, 32767};
    std::vector<int16_t> dst(src.size());
    ASSERT_EQ(ImgAbs16(src.data(), 64, dst.data(), 64, {6, 1}), ImgOk);
    // −32768 has no positive 16-bit counterpart, so its absolute value clamps to 32767.
    EXPECT_EQ(dst, (std::vector<int16_t>{32767, 32767, 5, 0, 5, 32767}));
}

TEST(PixelArithmetic, AbsoluteValueRoundsStepsDownToEven) {
    std::vector<int16_t> src(300, -3);
    std::vector<int16_t> dst(300, 0);
    src[100] = -9;  // the first pixel of row 1 with a step of 200 bytes
    // A step of 201 acts as 200 bytes, so row 1 starts at element 100 in both images. dst[100] = 9
    // shows the second row was read and written there.
    ASSERT_EQ(ImgAbs16(src.data(), 201, dst.data(), 201, {1, 2}), ImgOk);
    EXPECT_EQ(dst[0], 3);
    EXPECT_EQ(dst[100], 9);
    EXPECT_EQ(dst[101], 0);
}

TEST(PixelArithmetic, CompareWithConstant) {
    const std::vector<int16_t> src = {399, 400, 401, -401, -400, -399, -32768, 32767};
    // Every pixel starts at 9, so a pixel the routine leaves alone stays 9. A true comparison
    // writes 255 and a false one 0.
    const auto compare = [&](int16_t value, ImgCompareOp op) {
        std::vector<uint8_t> d(src.size(), 9);
        EXPECT_EQ(ImgCompareConst16(src.data(), 64, value, d.data(), 64, {8, 1}, op), ImgOk);
        return d;
    };
    using V = std::vector<uint8_t>;
    EXPECT_EQ(compare(400, ImgCmpLess), (V{255, 0, 0, 255, 255, 255, 255, 0}));
    EXPECT_EQ(compare(-400, ImgCmpLessEqual), (V{0, 0, 0, 255, 255, 0, 255, 0}));
    EXPECT_EQ(compare(400, ImgCmpEqual), (V{0, 255, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(compare(400, ImgCmpGreaterEqual), (V{0, 255, 255, 0, 0, 0, 0, 255}));
    EXPECT_EQ(compare(-400, ImgCmpGreater), (V{255, 255, 255, 0, 0, 255, 0, 255}));
    for (int32_t op : {-1, 5, 7}) {
        // Codes −1, 5 and 7 still return ImgOk, through the check inside the lambda, and write
        // nothing.
        EXPECT_EQ(compare(0, static_cast<ImgCompareOp>(op)), V(8, 9));
    }
}

TEST(PixelArithmetic, AndAndFill) {
    const std::vector<uint8_t> a = {0xF0, 0xFF, 0x00};
    const std::vector<uint8_t> b = {0x3C, 0x5A, 0xFF};
    std::vector<uint8_t> d(3);
    ASSERT_EQ(ImgAnd8(a.data(), 64, b.data(), 64, d.data(), 64, {3, 1}), ImgOk);
    EXPECT_EQ(d, (std::vector<uint8_t>{0x30, 0x5A, 0x00}));

    std::vector<int16_t> image(20, 5);
    ASSERT_EQ(ImgSet16(70000, image.data() + 1, 20, {3, 2}), ImgOk);
    // 70000 is stored modulo 65536 as 4464, not clamped. From image + 1 with a 10-pixel step, the
    // 3 x 2 region covers indices 1–3 and 11–13, so indices 4 and 14 keep 5.
    EXPECT_EQ(image[1], 4464);
    EXPECT_EQ(image[3], 4464);
    EXPECT_EQ(image[4], 5);
    EXPECT_EQ(image[11], 4464);
    EXPECT_EQ(image[14], 5);
    ASSERT_EQ(ImgSet16(-1, image.data(), 20, {1, 1}), ImgOk);
    EXPECT_EQ(image[0], -1);
}

// Null pointers, sizes and steps in each routine's own order of checks.
TEST(PixelArithmetic, ChecksComeInTheirOrder) {
    int16_t s[64] = {};
    uint8_t m[64] = {};
    int16_t* p = s + 8;
    uint8_t* q = m + 8;
    const ImgSize bad{0, 1};
    const ImgSize one{1, 1};
    // Add and subtract check their three pointers, then the size. The size check comes even before
    // the clearing taken for scales above 16.
    for (auto routine : {ImgAdd16Scaled, ImgSub16Scaled}) {
        EXPECT_EQ(routine(nullptr, 2, p, 2, p, 2, bad, 0), ImgErrNullPointer);
        EXPECT_EQ(routine(p, 2, nullptr, 2, p, 2, bad, 0), ImgErrNullPointer);
        EXPECT_EQ(routine(p, 2, p, 2, nullptr, 2, bad, 0), ImgErrNullPointer);
        EXPECT_EQ(routine(p, 2, p, 2, p, 2, {1, 0}, 17), ImgErrSize);
        EXPECT_EQ(routine(p, 0, p, -4, p, 0, one, 0), ImgOk);  // steps are not checked
    }
    // ImgAbs16 checks size before steps, and it refuses a zero source step and a negative
    // destination step.
    EXPECT_EQ(ImgAbs16(nullptr, 0, p, 0, bad), ImgErrNullPointer);
    EXPECT_EQ(ImgAbs16(p, 0, p, 0, bad), ImgErrSize);
    EXPECT_EQ(ImgAbs16(p, 0, p, 2, one), ImgErrStep);
    EXPECT_EQ(ImgAbs16(p, 2, p, -2, one), ImgErrStep);

    EXPECT_EQ(ImgCompareConst16(p, 0, 0, nullptr, 0, bad, ImgCmpLess), ImgErrNullPointer);
    // The comparison checks steps before size. Operation code 9 with a bad size still reports the
    // size.
    EXPECT_EQ(ImgCompareConst16(p, 0, 0, q, 0, bad, ImgCmpLess), ImgErrStep);
    EXPECT_EQ(ImgCompareConst16(p, 2, 0, q, 1, bad, ImgCmpLess), ImgErrSize);
    EXPECT_EQ(ImgCompareConst16(p, 2, 0, q, 1, bad, static_cast<ImgCompareOp>(9)), ImgErrSize);

    EXPECT_EQ(ImgAnd8(q, 0, nullptr, 0, q, 0, bad), ImgErrNullPointer);
    // ImgAnd8 also checks steps first. One byte passes for its 8-bit pixels, while 0 and −1 are
    // refused.
    EXPECT_EQ(ImgAnd8(q, 1, q, 0, q, 1, bad), ImgErrStep);
    EXPECT_EQ(ImgAnd8(q, 1, q, 1, q, -1, bad), ImgErrStep);
    EXPECT_EQ(ImgAnd8(q, 1, q, 1, q, 1, bad), ImgErrSize);

    // ImgSet16 checks only the pointer and the size. With step 0, both rows of the 1 x 2 region
    // land on *p.
    EXPECT_EQ(ImgSet16(0, nullptr, 0, bad), ImgErrNullPointer);
    EXPECT_EQ(ImgSet16(0, p, 0, {2, -1}), ImgErrSize);
    EXPECT_EQ(ImgSet16(3, p, 0, {1, 2}), ImgOk);  // the step is not checked
    EXPECT_EQ(*p, 3);
}

}  // namespace
