// Row steps are byte counts that need not be even: pixel (x, y) lies y * step + x * P bytes past
// the first one, so a 16-bit image with an odd step has its pixels on odd addresses in every
// other row. Each build must give the same pixels as on an image with the same pixels and an
// even step. Under the sanitizer build this also catches any access that assumes alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"
#include "test_image.h"

namespace {

struct Build {
    const char* name;
    const PrimitiveTable* table;
};

const Build kBuilds[] = {
    {"generic", &primitive_builds::generic::kTable}, {"sse3", &primitive_builds::sse3::kTable},
    {"ssse3", &primitive_builds::ssse3::kTable},     {"sse41", &primitive_builds::sse41::kTable},
    {"avx", &primitive_builds::avx::kTable},         {"avx2", &primitive_builds::avx2::kTable},
};

constexpr int32_t kMargin = 6;
// Wider than every vector length and a multiple of none.
constexpr ImgSize kSize{83, 5};

template <typename T>
TestImage<T> WithStep(const TestImage<T>& from, int32_t step) {
    TestImage<T> to(from.size(), step, kMargin);
    to.FillWith([&](int32_t x, int32_t y) { return from.get(x, y); });
    return to;
}

template <typename T>
int32_t PackedStep() {
    return static_cast<int32_t>(sizeof(T)) * (kSize.width + 2 * kMargin);
}

// call(table, src1, src2, dst) once on images with even steps and once on copies whose steps
// are one byte longer; the regions must agree and nothing outside the odd one may change.
template <typename S, typename D, typename Call>
void ExpectOddStepsGiveTheSamePixels(const std::string& what, Call call) {
    std::mt19937 random(17);
    auto src1 = TestImage<S>::Packed(kSize, kMargin);
    auto src2 = TestImage<S>::Packed(kSize, kMargin);
    auto dst = TestImage<D>::Packed(kSize, kMargin);
    src1.FillRandom(random);
    src2.FillRandom(random);
    dst.FillRandom(random);
    const TestImage<S> oddSrc1 = WithStep(src1, PackedStep<S>() + 1);
    const TestImage<S> oddSrc2 = WithStep(src2, PackedStep<S>() + 3);
    const TestImage<D> oddDst = WithStep(dst, PackedStep<D>() + 1);
    for (const Build& build : kBuilds) {
        TestImage<D> expected = dst;
        ASSERT_EQ(call(*build.table, src1, src2, expected), ImgOk) << build.name << " " << what;
        TestImage<D> got = oddDst;
        ASSERT_EQ(call(*build.table, oddSrc1, oddSrc2, got), ImgOk) << build.name << " " << what;
        for (int32_t y = 0; y < kSize.height; ++y) {
            for (int32_t x = 0; x < kSize.width; ++x) {
                ASSERT_EQ(got.get(x, y), expected.get(x, y))
                    << build.name << " " << what << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(BytesChangedOutsideRegion(oddDst, got), 0u) << build.name << " " << what;
    }
}

using Image16 = TestImage<int16_t>;
using Image8 = TestImage<uint8_t>;

TEST(OddSteps, ElementWiseRoutines) {
    for (const int32_t scale : {0, 2, -3}) {
        for (const bool subtract : {false, true}) {
            ExpectOddStepsGiveTheSamePixels<int16_t, int16_t>(
                (subtract ? "sub " : "add ") + std::to_string(scale),
                [&](const PrimitiveTable& t, const Image16& a, const Image16& b, Image16& d) {
                    const auto routine = subtract ? t.sub16Scaled : t.add16Scaled;
                    return routine(a.roi(), a.step(), b.roi(), b.step(), d.roi(), d.step(), kSize,
                                   scale);
                });
        }
    }
    ExpectOddStepsGiveTheSamePixels<int16_t, uint8_t>(
        "compare", [](const PrimitiveTable& t, const Image16& a, const Image16&, Image8& d) {
            return t.compareConst16(a.roi(), a.step(), 0, d.roi(), d.step(), kSize,
                                    ImgCmpGreaterEqual);
        });
    ExpectOddStepsGiveTheSamePixels<int16_t, int16_t>(
        "set", [](const PrimitiveTable& t, const Image16&, const Image16&, Image16& d) {
            return t.set16(-1234, d.roi(), d.step(), kSize);
        });
}

TEST(OddSteps, LinearFilters) {
    struct Kernel {
        std::vector<int32_t> weights;
        int32_t anchor;
        int32_t divisor;
    };
    // Kernels longer than eight taps take the blocked path.
    const Kernel kernels[] = {{{1, 1, 1, 1, 1}, 2, 1},
                              {{3, -1, 4, 1, -5, 9, 2, -6, 5, 3, -5}, 5, 7}};
    for (const Kernel& k : kernels) {
        for (const bool alongRow : {true, false}) {
            ExpectOddStepsGiveTheSamePixels<int16_t, int16_t>(
                (alongRow ? "row " : "column ") + std::to_string(k.weights.size()),
                [&](const PrimitiveTable& t, const Image16& a, const Image16&, Image16& d) {
                    const auto filter = alongRow ? t.filterRow16 : t.filterColumn16;
                    return filter(a.roi(), a.step(), d.roi(), d.step(), kSize, k.weights.data(),
                                  static_cast<int32_t>(k.weights.size()), k.anchor, k.divisor);
                });
        }
    }
}

TEST(OddSteps, DerivativeFilters) {
    for (const int32_t mask : {ImgMask3x3, ImgMask5x5}) {
        for (const bool alongX : {true, false}) {
            ExpectOddStepsGiveTheSamePixels<uint8_t, int16_t>(
                (alongX ? "x " : "y ") + std::to_string(mask),
                [&](const PrimitiveTable& t, const Image8& a, const Image8&, Image16& d) {
                    const auto sobel = alongX ? t.sobelX8To16 : t.sobelY8To16;
                    return sobel(a.roi(), a.step(), d.roi(), d.step(), kSize, mask);
                });
        }
    }
}

}  // namespace
