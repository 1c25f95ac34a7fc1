/*
 * Checks the 16-bit row and column filters, which apply an integer kernel along a row or down a
 * column, divide by the divisor with ties rounded to even and saturate to 16 bits. kFilters pairs
 * each routine with its direction, so each test runs both. FilterLine lays a line of values along
 * a row or a column and reads the results back, and the random test compares every pixel with
 * ReferenceConvolve. Further tests fix the tap order, the step rules and the order of argument
 * checks.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/primitives/image_primitives.h"
#include "reference_primitives.h"
#include "test_image.h"

namespace {

using Filter = decltype(&ImgFilterRow16);

struct FilterCall {
    Filter filter;
    bool alongRow;
};

const FilterCall kFilters[] = {{ImgFilterRow16, true}, {ImgFilterColumn16, false}};

// One row (or column) of sources through a filter; returns the destination values.
std::vector<int16_t> FilterLine(const FilterCall& f, const std::vector<int16_t>& line,
                                const std::vector<int32_t>& kernel, int32_t anchor,
                                int32_t divisor) {
    const auto n = static_cast<int32_t>(line.size());
    const ImgSize size = f.alongRow ? ImgSize{n, 1} : ImgSize{1, n};
    auto src = TestImage<int16_t>::Packed(size, 4);
    auto dst = TestImage<int16_t>::Packed(size, 4);
    for (int32_t i = 0; i < n; ++i) {
        f.alongRow ? src.set(i, 0, line[i]) : src.set(0, i, line[i]);
    }
    EXPECT_EQ(f.filter(src.roi(), src.step(), dst.roi(), dst.step(), size, kernel.data(),
                       static_cast<int32_t>(kernel.size()), anchor, divisor),
              ImgOk);
    std::vector<int16_t> out;
    for (int32_t i = 0; i < n; ++i) {
        out.push_back(f.alongRow ? dst.get(i, 0) : dst.get(0, i));
    }
    return out;
}

TEST(LinearFilters, HalvingRoundsTiesToEven) {
    for (const FilterCall& f : kFilters) {
        // Divisor 2: 1.5 → 2, 2.5 → 2, −0.5 → 0, −1.5 → −2, 3.5 → 4. Divisor 4: 0.75 → 1, 1.25 →
        // 1, −0.5 → 0, 1.5 → 2, 2.5 → 2.
        EXPECT_EQ(FilterLine(f, {3, 5, 1, -1, -3, -5, 7, -7}, {1}, 0, 2),
                  (std::vector<int16_t>{2, 2, 0, 0, -2, -2, 4, -4}));
        EXPECT_EQ(FilterLine(f, {1, 3, 5, -2, 6, -6, 10}, {1}, 0, 4),
                  (std::vector<int16_t>{0, 1, 1, 0, 2, -2, 2}));
    }
}

TEST(LinearFilters, ResultsSaturate) {
    for (const FilterCall& f : kFilters) {
        // Kernel {2}: 16384 doubles to 32768 and clamps to 32767, and −16385 doubles to −32770 and
        // clamps to −32768.
        EXPECT_EQ(FilterLine(f, {16384, 16383, -16384, -16385, 20000, -20000}, {2}, 0, 1),
                  (std::vector<int16_t>{32767, 32766, -32768, -32768, 32767, -32768}));
        // A divisor of −1 negates, so −32768 becomes 32768 and clamps to 32767.
        EXPECT_EQ(FilterLine(f, {-32768, 32767, 0}, {1}, 0, -1),
                  (std::vector<int16_t>{32767, -32767, 0}));
    }
}

TEST(LinearFilters, TwoTapKernelIsATrueConvolution) {
    const std::vector<int16_t> line = {1, 10, 100, 1000};
    auto src = TestImage<int16_t>::Packed({4, 1}, 2);
    auto dst = TestImage<int16_t>::Packed({4, 1}, 2);
    src.FillWith([](int32_t, int32_t) { return 0; });
    for (int32_t x = 0; x < 4; ++x) {
        src.set(x, 0, line[x]);
    }
    const int32_t kernel[] = {1, 2};
    // Tap j weights the source at x + anchor − j, so the kernel runs against the pixel order. A
    // correlation would give 1 + 2 × 10 = 21 at x = 0 instead of 1.
    ASSERT_EQ(ImgFilterRow16(src.roi(), src.step(), dst.roi(), dst.step(), {4, 1}, kernel, 2, 0, 1),
              ImgOk);
    // anchor 0: src(x) + 2 src(x-1)
    EXPECT_EQ(dst.get(0, 0), 1);
    // x = 0 is 1 + 2 × src(−1), so the expected 1 needs the pixel left of the region to read 0.
    EXPECT_EQ(dst.get(1, 0), 12);
    EXPECT_EQ(dst.get(3, 0), 1200);
    ASSERT_EQ(ImgFilterRow16(src.roi(), src.step(), dst.roi(), dst.step(), {4, 1}, kernel, 2, 1, 1),
              ImgOk);
    // anchor 1: src(x+1) + 2 src(x)
    EXPECT_EQ(dst.get(0, 0), 12);
    EXPECT_EQ(dst.get(2, 0), 1200);
    // Here x = 3 is src(4) + 2 × 1000, so the pixel right of the region must read 0 as well.
    EXPECT_EQ(dst.get(3, 0), 2000);
}

// Random images against the reference for box sums, fractional kernels, kernels too long for the
// local array, anchors outside the kernel and 1 x 1 regions.
TEST(LinearFilters, MatchReferenceOnRandomImages) {
    struct Case {
        std::vector<int32_t> kernel;
        int32_t anchor;
        int32_t divisor;
        ImgSize size;
    };
    std::vector<int32_t> longKernel(300);
    for (size_t i = 0; i < longKernel.size(); ++i) {
        longKernel[i] = static_cast<int32_t>(i % 7) - 3;
    }
    // Anchor −1 puts the taps of {5, −1} at x − 1 and x − 2, and anchor 4 puts those of {1, 2, 1}
    // at x + 2 to x + 4, so neither kernel covers the output pixel. The divisor −2 checks a
    // negative divisor.
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, 2, 1, {37, 9}},
        {{1, 1, 1, 1, 1}, 2, 1, {1, 1}},
        {{1, 4, 6, 4, 1}, 2, 16, {70, 5}},
        {{-3, 7, 2}, 1, 3, {19, 11}},
        {{5, -1}, -1, 7, {8, 6}},
        {{1, 2, 1}, 4, -2, {5, 7}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 55, {33, 6}},
        {longKernel, 150, 97, {13, 3}},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const auto kernelSize = static_cast<int32_t>(c.kernel.size());
        // Tap offsets run from anchor − (K − 1) to anchor. For the 300-tap kernel they reach 150
        // and −149, inside the margin of K + 5 = 305.
        const int32_t margin = kernelSize + 5;
        const std::vector<float> k = ReferenceFloatKernel(c.kernel, c.divisor);
        for (const FilterCall& f : kFilters) {
            auto src = TestImage<int16_t>::Packed(c.size, margin, 6);
            auto dst = TestImage<int16_t>::Packed(c.size, 1, 2);
            src.FillRandom(random);
            dst.FillRandom(random);
            const TestImage<int16_t> before = dst;
            ASSERT_EQ(f.filter(src.roi(), src.step(), dst.roi(), dst.step(), c.size,
                               c.kernel.data(), kernelSize, c.anchor, c.divisor),
                      ImgOk);
            for (int32_t y = 0; y < c.size.height; ++y) {
                for (int32_t x = 0; x < c.size.width; ++x) {
                    // The lambda hands the reference the source under tap j, at the same offset x
                    // + anchor − j that the routine uses.
                    const int16_t expected = ReferenceConvolve(k, [&](int32_t j) {
                        return f.alongRow ? src.get(x + c.anchor - j, y)
                                          : src.get(x, y + c.anchor - j);
                    });
                    ASSERT_EQ(dst.get(x, y), expected) << x << "," << y << " K=" << kernelSize;
                }
            }
            EXPECT_EQ(BytesChangedOutsideRegion(before, dst), 0u);
        }
    }
}

TEST(LinearFilters, StepRules) {
    auto src = TestImage<int16_t>::Packed({10, 3}, 4);
    auto dst = TestImage<int16_t>::Packed({10, 3}, 4);
    const int32_t box[] = {1, 1, 1, 1, 1};
    const ImgSize size{10, 3};
    // The row filter's source row covers width + K - 1 pixels.
    EXPECT_EQ(ImgFilterRow16(src.roi(), 27, dst.roi(), 20, size, box, 5, 2, 1), ImgErrStep);
    EXPECT_EQ(ImgFilterRow16(src.roi(), 28, dst.roi(), 20, size, box, 5, 2, 1), ImgOk);
    EXPECT_EQ(ImgFilterRow16(src.roi(), 28, dst.roi(), 19, size, box, 5, 2, 1), ImgErrStep);
    // The column filter's source row spans only the width, so 20 bytes suffice there. A negative
    // destination step is refused.
    EXPECT_EQ(ImgFilterColumn16(src.roi(), 20, dst.roi(), 20, size, box, 5, 2, 1), ImgOk);
    EXPECT_EQ(ImgFilterColumn16(src.roi(), 19, dst.roi(), 20, size, box, 5, 2, 1), ImgErrStep);
    EXPECT_EQ(ImgFilterColumn16(src.roi(), 20, dst.roi(), -20, size, box, 5, 2, 1), ImgErrStep);
    // A width so large that 2 x (width + K - 1) leaves 32 bits is refused, not wrapped.
    EXPECT_EQ(
        ImgFilterRow16(src.roi(), 0x7ffffffe, dst.roi(), 0x7ffffffe, {0x3fffffff, 1}, box, 5, 2, 1),
        ImgErrStep);
}

// The rows show this order: kernel pointer, kernel size (0 and −1 both refused), divisor, the long
// kernel's work buffer, image pointers, image size, then source step. Each row breaks one rule and
// passes all checks before it.
TEST(LinearFilters, ChecksComeInTheirOrder) {
    int16_t pixels[64] = {};
    int16_t* p = pixels + 16;
    const int32_t box[] = {1, 1, 1, 1, 1};
    std::vector<int32_t> longKernel(300, 1);
    struct Case {
        const int16_t* src;
        int16_t* dst;
        ImgSize size;
        int32_t srcStep;
        const int32_t* kernel;
        int32_t kernelSize;
        int32_t divisor;
        ImgStatus expected;
    };
    // INT32_MAX taps fail the allocation with ImgErrNoMemory even though the source is null. 300
    // taps get past the allocation, so the null source is reported instead.
    const Case cases[] = {
        {nullptr, nullptr, {0, 0}, 0, nullptr, 0, 0, ImgErrNullPointer},
        {nullptr, nullptr, {0, 0}, 0, box, 0, 0, ImgErrSize},
        {nullptr, nullptr, {0, 0}, 0, box, -1, 1, ImgErrSize},
        {nullptr, nullptr, {0, 0}, 0, box, 5, 0, ImgErrDivisor},
        {nullptr, p, {1, 1}, 16, box, 5, 1, ImgErrNullPointer},
        {p, nullptr, {1, 1}, 16, box, 5, 1, ImgErrNullPointer},
        // The long kernel's work buffer is taken before the images are checked.
        {nullptr, p, {0, 0}, 0, longKernel.data(), INT32_MAX, 1, ImgErrNoMemory},
        {nullptr, p, {1, 1}, 16, longKernel.data(), 300, 1, ImgErrNullPointer},
        {p, p, {0, 1}, 0, box, 5, 1, ImgErrSize},
        {p, p, {1, -1}, 0, box, 5, 1, ImgErrSize},
        {p, p, {1, 1}, 0, box, 5, 1, ImgErrStep},
    };
    for (const Case& c : cases) {
        // Destination step 16 and anchor 0 are shared by all rows, and both routines must give the
        // same status.
        for (Filter filter : {ImgFilterRow16, ImgFilterColumn16}) {
            EXPECT_EQ(
                filter(c.src, c.srcStep, c.dst, 16, c.size, c.kernel, c.kernelSize, 0, c.divisor),
                c.expected);
        }
    }
}

}  // namespace
