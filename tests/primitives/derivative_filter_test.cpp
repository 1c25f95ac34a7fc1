/*
 * Checks the 8-bit to 16-bit x and y derivative filters against direct sums over their full 2-D
 * masks. kCases pairs each routine and mask-size code with the mask that Reference applies, so
 * each test loops over both directions and both mask sizes. The random test compares every pixel,
 * then checks that no destination byte outside the region changed. The other tests pin down flat
 * images, edge signs, the largest magnitudes and the order of argument checks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/primitives/image_primitives.h"
#include "test_image.h"

namespace {

using Sobel = decltype(&ImgSobelX8To16);

// The full 2-D masks of the separable filters, as mask[dy + r][dx + r].
constexpr int32_t kX3[3][3] = {{1, 0, -1}, {2, 0, -2}, {1, 0, -1}};
constexpr int32_t kY3[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
constexpr int32_t kX5[5][5] = {{1, 2, 0, -2, -1},
                               {4, 8, 0, -8, -4},
                               {6, 12, 0, -12, -6},
                               {4, 8, 0, -8, -4},
                               {1, 2, 0, -2, -1}};
constexpr int32_t kY5[5][5] = {{-1, -4, -6, -4, -1},
                               {-2, -8, -12, -8, -2},
                               {0, 0, 0, 0, 0},
                               {2, 8, 12, 8, 2},
                               {1, 4, 6, 4, 1}};

struct SobelCase {
    Sobel sobel;
    int32_t maskSize;
    int32_t radius;
    const int32_t* mask;  // (2r+1) x (2r+1)
};

const SobelCase kCases[] = {
    {ImgSobelX8To16, ImgMask3x3, 1, &kX3[0][0]},
    {ImgSobelY8To16, ImgMask3x3, 1, &kY3[0][0]},
    {ImgSobelX8To16, ImgMask5x5, 2, &kX5[0][0]},
    {ImgSobelY8To16, ImgMask5x5, 2, &kY5[0][0]},
};

// Correlates rather than convolves: mask[dy + r][dx + r] weights the pixel at (x + dx, y + dy), so
// taps reach r pixels past the region into the source margin.
int32_t Reference(const SobelCase& c, const TestImage<uint8_t>& src, int32_t x, int32_t y) {
    const int32_t n = 2 * c.radius + 1;
    int32_t sum = 0;
    for (int32_t dy = -c.radius; dy <= c.radius; ++dy) {
        for (int32_t dx = -c.radius; dx <= c.radius; ++dx) {
            sum += c.mask[(dy + c.radius) * n + dx + c.radius] * src.get(x + dx, y + dy);
        }
    }
    return sum;
}

TEST(DerivativeFilters, MatchTheFullMasksOnRandomImages) {
    std::mt19937 random(11);
    // The widest sizes take the row ring from the heap instead of the stack.
    for (const ImgSize size : {ImgSize{1, 1}, ImgSize{5, 3}, ImgSize{67, 9}, ImgSize{130, 4},
                               ImgSize{700, 3}, ImgSize{900, 2}}) {
        for (const SobelCase& c : kCases) {
            // The source margin of 2 covers the reach of the 5 x 5 mask. Random destination values
            // make both unwritten pixels and stray writes show.
            auto src = TestImage<uint8_t>::Packed(size, 2, 3);
            auto dst = TestImage<int16_t>::Packed(size, 1, 4);
            src.FillRandom(random);
            dst.FillRandom(random);
            const TestImage<int16_t> before = dst;
            ASSERT_EQ(c.sobel(src.roi(), src.step(), dst.roi(), dst.step(), size, c.maskSize),
                      ImgOk);
            for (int32_t y = 0; y < size.height; ++y) {
                for (int32_t x = 0; x < size.width; ++x) {
                    ASSERT_EQ(dst.get(x, y), Reference(c, src, x, y)) << x << "," << y;
                }
            }
            EXPECT_EQ(BytesChangedOutsideRegion(before, dst), 0u);
        }
    }
}

TEST(DerivativeFilters, ConstantImageGivesZero) {
    // Every mask sums to zero, so a flat 173 gives 0. The border pixels read the margin, so the 0
    // expected there also needs the margin to read 173.
    for (const SobelCase& c : kCases) {
        auto src = TestImage<uint8_t>::Packed({9, 6}, 2);
        auto dst = TestImage<int16_t>::Packed({9, 6}, 0);
        src.FillWith([](int32_t, int32_t) { return 173; });
        ASSERT_EQ(c.sobel(src.roi(), src.step(), dst.roi(), dst.step(), {9, 6}, c.maskSize), ImgOk);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 9; ++x) {
                EXPECT_EQ(dst.get(x, y), 0);
            }
        }
    }
}

TEST(DerivativeFilters, StepEdgesHaveTheDocumentedSigns) {
    const ImgSize size{10, 10};
    auto src = TestImage<uint8_t>::Packed(size, 2);
    auto dst = TestImage<int16_t>::Packed(size, 0);
    // Left minus right.
    src.FillWith([](int32_t x, int32_t) { return x >= 5 ? 100 : 0; });
    ASSERT_EQ(ImgSobelX8To16(src.roi(), src.step(), dst.roi(), dst.step(), size, ImgMask3x3),
              ImgOk);
    for (int32_t x = 0; x < 10; ++x) {
        // At x = 4 the left column reads 0 and the right column 100, so (1 + 2 + 1) × (0 − 100) =
        // −400, and x = 5 gives the same; elsewhere both columns match and cancel.
        EXPECT_EQ(dst.get(x, 3), x == 4 || x == 5 ? -400 : 0) << x;
    }
    // Below minus above.
    src.FillWith([](int32_t, int32_t y) { return y >= 5 ? 100 : 0; });
    ASSERT_EQ(ImgSobelY8To16(src.roi(), src.step(), dst.roi(), dst.step(), size, ImgMask3x3),
              ImgOk);
    for (int32_t y = 0; y < 10; ++y) {
        // y = 4 and y = 5 each see 0 in the row above and 100 in the row below, giving 4 × 100 =
        // 400.
        EXPECT_EQ(dst.get(6, y), y == 4 || y == 5 ? 400 : 0) << y;
    }
    // A single bright pixel with the 5 x 5 mask.
    src.FillWith([](int32_t x, int32_t y) { return x == 5 && y == 5 ? 255 : 0; });
    ASSERT_EQ(ImgSobelX8To16(src.roi(), src.step(), dst.roi(), dst.step(), size, ImgMask5x5),
              ImgOk);
    // Seen from (4, 5), the bright pixel sits at dx = 1 in the middle row of kX5, weight −12, so
    // the result is −3060; from (6, 5) the weight is +12, and at the centre it is 0.
    EXPECT_EQ(dst.get(4, 5), -255 * 2 * 6);
    EXPECT_EQ(dst.get(6, 5), 255 * 2 * 6);
    EXPECT_EQ(dst.get(5, 5), 0);
}

TEST(DerivativeFilters, ExtremeValuesFitWithoutSaturation) {
    auto src = TestImage<uint8_t>::Packed({4, 4}, 2);
    auto dst = TestImage<int16_t>::Packed({4, 4}, 0);
    // The positive weights of kY5 total 32 + 16 = 48, so ±48 × 255 = ±12240 is the widest result
    // either 5 x 5 mask gives, well inside 16 bits. At (1, 0) exactly those taps read 255.
    src.FillWith([](int32_t, int32_t y) { return y >= 1 ? 255 : 0; });
    ASSERT_EQ(ImgSobelY8To16(src.roi(), src.step(), dst.roi(), dst.step(), {4, 4}, ImgMask5x5),
              ImgOk);
    EXPECT_EQ(dst.get(1, 0), 48 * 255);
    src.FillWith([](int32_t x, int32_t) { return x >= 1 ? 255 : 0; });
    ASSERT_EQ(ImgSobelX8To16(src.roi(), src.step(), dst.roi(), dst.step(), {4, 4}, ImgMask5x5),
              ImgOk);
    EXPECT_EQ(dst.get(0, 2), -48 * 255);
}

// Each row breaks one rule and passes every check reported before it. A null pointer is reported
// ahead of a bad mask code, size comes before step, and step comes before the mask code. The huge
// widths pass the step check with steps of 8 and fail on the allocation. Codes 3, 5 and 35 are
// refused as mask sizes, while 33 and 55 get past that check.
TEST(DerivativeFilters, ChecksComeInTheirOrder) {
    uint8_t src[64] = {};
    int16_t dst[64] = {};
    struct Case {
        const uint8_t* src;
        int16_t* dst;
        ImgSize size;
        int32_t srcStep;
        int32_t dstStep;
        int32_t maskSize;
        ImgStatus expected;
    };
    const Case cases[] = {
        {src + 16, nullptr, {1, 1}, 8, 8, 3, ImgErrNullPointer},
        {nullptr, dst + 16, {1, 1}, 8, 8, 33, ImgErrNullPointer},
        {src + 16, dst + 16, {0, 1}, 0, 8, 3, ImgErrSize},
        {src + 16, dst + 16, {1, -2}, 8, 8, 33, ImgErrSize},
        {src + 16, dst + 16, {1, 1}, 0, 8, 33, ImgErrStep},
        {src + 16, dst + 16, {1, 1}, 8, -8, 3, ImgErrStep},
        {src + 16, dst + 16, {1, 1}, 8, 8, 3, ImgErrMaskSize},
        {src + 16, dst + 16, {1, 1}, 8, 8, 5, ImgErrMaskSize},
        {src + 16, dst + 16, {1, 1}, 8, 8, 35, ImgErrMaskSize},
        // The ring of a huge width cannot be allocated.
        {src + 16, dst + 16, {0x7fffffff, 1}, 8, 8, 55, ImgErrNoMemory},
        {src + 16, dst + 16, {0x20000000, 1}, 8, 8, 33, ImgErrNoMemory},
    };
    for (const Case& c : cases) {
        for (Sobel sobel : {ImgSobelX8To16, ImgSobelY8To16}) {
            EXPECT_EQ(sobel(c.src, c.srcStep, c.dst, c.dstStep, c.size, c.maskSize), c.expected);
        }
    }
}

}  // namespace
