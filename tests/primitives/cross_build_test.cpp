// Every processor-class build against the class-0 build on random images, sizes, steps and
// arguments, valid and invalid: the same status, the same pixels, and no byte written outside
// the destination region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/primitives/cpu_features.h"
#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"
#include "engine/primitives/processor_dispatch.h"
#include "test_image.h"

namespace {

namespace builds = primitive_builds;

// One build to compare against the class-0 build, with its table of entry points.
struct Build {
    const char* name;
    const PrimitiveTable* table;
    uint64_t needs;  // features the build's instructions require
};

// Each entry's needs mask contains every feature of the entry before it, ending with avx2, which
// needs all of them.
const Build kOtherBuilds[] = {
    {"sse3", &builds::sse3::kTable, kCpuSse3},
    {"ssse3", &builds::ssse3::kTable, kCpuSse3 | kCpuSsse3},
    {"sse41", &builds::sse41::kTable, kCpuSse3 | kCpuSsse3 | kCpuSse41},
    {"avx", &builds::avx::kTable, kCpuSse3 | kCpuSsse3 | kCpuSse41 | kCpuAvx | kCpuAvxUsable},
    {"avx2", &builds::avx2::kTable,
     kCpuSse3 | kCpuSsse3 | kCpuSse41 | kCpuAvx | kCpuAvxUsable | kCpuAvx2Group},
};

// The dispatch stubs as a table: through them runs the build of the current class.
const PrimitiveTable kDispatched = {
    ImgAlloc8,         ImgAlloc16,        ImgAlloc32,     ImgFree,        ImgFilterRow16,
    ImgFilterColumn16, ImgSobelX8To16,    ImgSobelY8To16, ImgAdd16Scaled, ImgSub16Scaled,
    ImgAbs16,          ImgCompareConst16, ImgAnd8,        ImgSet16,
};

// The builds this processor can run besides the class-0 build, and the stubs.
std::vector<Build> RunnableBuilds() {
    uint64_t mask = 0;
    // The dispatched stubs need no features, so they are always tested.
    std::vector<Build> runnable = {{"dispatched", &kDispatched, 0}};
    // When the feature query fails, only the stubs are compared.
    if (GetCpuFeatures(&mask) != ImgOk) {
        return runnable;
    }
    for (const Build& build : kOtherBuilds) {
        // A build is kept only when the processor has every feature it needs.
        if ((mask & build.needs) == build.needs) {
            runnable.push_back(build);
        }
    }
    return runnable;
}

constexpr int32_t kTrials = 300;

class CrossBuild : public ::testing::Test {
protected:
    // SelectProcessorClass is called in every SetUp, before any call goes through the dispatched
    // table.
    void SetUp() override {
        m_builds = RunnableBuilds();
        SelectProcessorClass();
    }

    int32_t Uniform(int32_t lo, int32_t hi) {
        // Both bounds are inclusive.
        return std::uniform_int_distribution<int32_t>(lo, hi)(m_random);
    }
    // True with probability 1/n.
    bool OneIn(int32_t n) { return Uniform(0, n - 1) == 0; }

    // Widths around every vector length, and some random ones.
    ImgSize RandomSize() {
        static constexpr int32_t kWidths[] = {1,  2,  3,  4,  5,  7,  8,  9,  15,  16,  17,
                                              23, 31, 32, 33, 47, 63, 64, 65, 100, 127, 129};
        // Picks 0 to 21 take a listed width and picks 22 to 29 take a random one, so 8 trials in
        // 30 use a width from 1 to 400. Heights run from 1 to 9.
        const int32_t pick = Uniform(0, 29);
        const int32_t width = pick < 22 ? kWidths[pick] : Uniform(1, 400);
        return {width, Uniform(1, 9)};
    }

    template <typename T>
    TestImage<T> RandomImage(ImgSize size, int32_t margin) {
        // Passes Packed an extra 0 to 9 pixels' worth of bytes, together with the margin, so steps
        // vary between images of the same size.
        const int32_t extra = Uniform(0, 9) * static_cast<int32_t>(sizeof(T));
        auto image = TestImage<T>::Packed(size, margin, extra);
        image.FillRandom(m_random);
        return image;
    }

    // Runs one call on a copy of dst in every build and compares with the class-0 build.
    // run(table, dst) makes the call and returns its status.
    template <typename T, typename Run>
    void ExpectSameAsGeneric(const TestImage<T>& dst, Run run, const std::string& what) {
        // The class-0 result is computed on its own copy, so each build starts from the same bytes
        // in dst.
        TestImage<T> expected = dst;
        const ImgStatus expectedStatus = run(builds::generic::kTable, expected);
        // Only the class-0 build is checked against the region directly. The other builds must
        // match its bytes across the whole image, so they also leave the outside untouched.
        ASSERT_EQ(BytesChangedOutsideRegion(dst, expected), 0u) << "generic " << what;
        for (const Build& build : m_builds) {
            TestImage<T> got = dst;
            // The status must match as well, including for invalid arguments.
            ASSERT_EQ(run(*build.table, got), expectedStatus) << build.name << " " << what;
            ASSERT_TRUE(got.bytes() == expected.bytes()) << build.name << " " << what;
        }
    }

    // Fixed seed. gtest makes a new fixture for each test, so every test replays the same
    // sequence.
    std::mt19937 m_random{2024};
    std::vector<Build> m_builds;
};

// The size followed by up to three integers, used to label failures.
std::string Describe(ImgSize size, int32_t a, int32_t b = 0, int32_t c = 0) {
    return std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
           std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
}

TEST_F(CrossBuild, LinearFilters) {
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        // One trial in 15 uses a kernel of 257 to 300 taps; the rest use 1 to 12.
        const bool longKernel = OneIn(15);
        const int32_t kernelSize = longKernel ? Uniform(257, 300) : Uniform(1, 12);
        // The anchor range includes values outside the kernel.
        const int32_t anchor = Uniform(-2, kernelSize + 1);
        // Includes negative divisors and 65536. A zero divisor is injected separately below.
        static constexpr int32_t kDivisors[] = {1, 1, 1, -1, 2, 3, 4, 5, 16, -7, 1000, 65536};
        int32_t divisor = kDivisors[Uniform(0, 11)];
        std::vector<int32_t> kernel(static_cast<size_t>(kernelSize));
        // One kernel in four has weights up to ±40000.
        const int32_t range = OneIn(4) ? 40000 : 50;
        for (int32_t& w : kernel) {
            w = Uniform(-range, range);
        }
        auto src = RandomImage<int16_t>(size, kernelSize + 2);
        auto dst = RandomImage<int16_t>(size, 1);
        int32_t srcStep = src.step();
        int32_t dstStep = dst.step();
        bool nullSrc = false;
        int32_t sizeToPass = kernelSize;
        // One trial in five injects one of five invalid arguments; otherwise -1 keeps them all
        // valid. Case 3 makes the source step one int16 pixel shorter than a row, and case 4 makes
        // the destination step odd and short.
        switch (OneIn(5) ? Uniform(0, 4) : -1) {
            case 0:
                nullSrc = true;
                break;
            case 1:
                divisor = 0;
                break;
            case 2:
                sizeToPass = Uniform(-2, 0);
                break;
            case 3:
                srcStep = 2 * size.width - 2;
                break;
            case 4:
                dstStep = 2 * size.width - 1;
                break;
            default:
                break;
        }
        // Row and column filters get identical inputs.
        for (const bool alongRow : {true, false}) {
            ExpectSameAsGeneric(
                dst,
                [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                    const auto filter = alongRow ? t.filterRow16 : t.filterColumn16;
                    return filter(nullSrc ? nullptr : src.roi(), srcStep, d.roi(), dstStep, size,
                                  kernel.data(), sizeToPass, anchor, divisor);
                },
                (alongRow ? "row " : "column ") + Describe(size, kernelSize, anchor, divisor));
        }
    }
}

TEST_F(CrossBuild, DerivativeFilters) {
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        // One trial in ten replaces the mask size with any value from 0 to 60.
        int32_t maskSize = OneIn(2) ? ImgMask3x3 : ImgMask5x5;
        auto src = RandomImage<uint8_t>(size, 2);
        auto dst = RandomImage<int16_t>(size, 1);
        int32_t srcStep = src.step();
        if (OneIn(10)) {
            maskSize = Uniform(0, 60);
        }
        if (OneIn(15)) {
            // One trial in 15 passes a source step from -3 to 0.
            srcStep = Uniform(-3, 0);
        }
        for (const bool alongX : {true, false}) {
            ExpectSameAsGeneric(
                dst,
                [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                    const auto sobel = alongX ? t.sobelX8To16 : t.sobelY8To16;
                    return sobel(src.roi(), srcStep, d.roi(), d.step(), size, maskSize);
                },
                (alongX ? "x " : "y ") + Describe(size, maskSize, srcStep));
        }
    }
}

TEST_F(CrossBuild, ScaledArithmetic) {
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        // One trial in ten uses a scale up to ±100000; the rest stay within ±20.
        const int32_t scale = OneIn(10) ? Uniform(-100000, 100000) : Uniform(-20, 20);
        auto a = RandomImage<int16_t>(size, 0);
        auto b = RandomImage<int16_t>(size, 0);
        auto dst = RandomImage<int16_t>(size, 1);
        // In place, the first operand is the destination copy itself.
        const bool inPlace = OneIn(4);
        // One trial in 15 passes a negative height.
        const ImgSize passed = OneIn(15) ? ImgSize{size.width, -size.height} : size;
        for (const bool subtract : {false, true}) {
            ExpectSameAsGeneric(
                dst,
                [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                    const auto routine = subtract ? t.sub16Scaled : t.add16Scaled;
                    const int16_t* first = inPlace ? d.roi() : a.roi();
                    const int32_t firstStep = inPlace ? d.step() : a.step();
                    return routine(first, firstStep, b.roi(), b.step(), d.roi(), d.step(), passed,
                                   scale);
                },
                (subtract ? "sub " : "add ") + Describe(size, scale, inPlace));
        }
    }
}

// A destination lying over a source a few pixels further on: each pixel reads the source as it
// stands when that pixel is reached, in every build, whatever its vector width.
TEST_F(CrossBuild, ScaledArithmeticIntoAShiftedSource) {
    // The destination margin of kMaxShift covers every shift drawn, so d.roi() - shift stays
    // within the image.
    constexpr int32_t kMaxShift = 20;
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        const int32_t scale = OneIn(2) ? 0 : Uniform(-3, 3);
        const int32_t shift = Uniform(1, kMaxShift);
        const bool shiftFirst = OneIn(2);
        auto other = RandomImage<int16_t>(size, 0);
        auto dst = RandomImage<int16_t>(size, kMaxShift);
        for (const bool subtract : {false, true}) {
            ExpectSameAsGeneric(
                dst,
                [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                    const auto routine = subtract ? t.sub16Scaled : t.add16Scaled;
                    // Destination pixel i reads shifted[i], which is destination pixel i - shift.
                    // For i >= shift, that pixel was already written earlier in the same row.
                    const int16_t* shifted = d.roi() - shift;
                    // shiftFirst chooses which operand is the shifted one.
                    return shiftFirst ? routine(shifted, d.step(), other.roi(), other.step(),
                                                d.roi(), d.step(), size, scale)
                                      : routine(other.roi(), other.step(), shifted, d.step(),
                                                d.roi(), d.step(), size, scale);
                },
                (subtract ? "sub " : "add ") + Describe(size, scale, shift, shiftFirst));
        }
    }
}

// A mask written a few bytes ahead of its own source row (and within it) overwrites pixels
// before they are read: every build must see them in the same order.
TEST_F(CrossBuild, CompareIntoItsOwnSourceAhead) {
    constexpr int32_t kMaxShiftBytes = 40;
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        // The shift is at most the row's width in bytes divided by two, and at most 40 bytes.
        const int32_t shiftBytes = Uniform(1, std::min(kMaxShiftBytes, size.width));
        const auto op = static_cast<ImgCompareOp>(Uniform(0, 4));
        const auto value = static_cast<int16_t>(Uniform(-32768, 32767));
        auto image = RandomImage<int16_t>(size, 1);
        ExpectSameAsGeneric(
            image,
            [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                // The mask starts shiftBytes bytes into the source row. Mask byte i lands in
                // source pixel (i + shiftBytes) / 2, which is read later; with shiftBytes = 3,
                // byte 0 overwrites part of pixel 1. The mask step is the source step.
                auto* mask = reinterpret_cast<uint8_t*>(d.roi()) + shiftBytes;
                return t.compareConst16(d.roi(), d.step(), value, mask, d.step(), size, op);
            },
            "compare into its source " + Describe(size, op, value, shiftBytes));
    }
}

TEST_F(CrossBuild, AbsoluteValueCompareAndFill) {
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        auto src = RandomImage<int16_t>(size, 0);
        auto dst16 = RandomImage<int16_t>(size, 1);
        auto mask = RandomImage<uint8_t>(size, 2);
        // An odd step is rounded down to the image's even step.
        const int32_t srcStep = OneIn(2) ? src.step() + 1 : src.step();
        const bool inPlace = OneIn(4);
        ExpectSameAsGeneric(
            dst16,
            [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                // In place, the destination step is one byte larger, so the odd step is rounded
                // down as well.
                return inPlace ? t.abs16(d.roi(), d.step(), d.roi(), d.step() + 1, size)
                               : t.abs16(src.roi(), srcStep, d.roi(), d.step(), size);
            },
            "abs " + Describe(size, srcStep, inPlace));

        // Draws operation values from -1 to 6, a wider range than the 0 to 4 used above.
        const auto op = static_cast<ImgCompareOp>(Uniform(-1, 6));
        // One value in three equals pixel (0, 0), so an equality is certain to occur somewhere.
        const auto value = static_cast<int16_t>(OneIn(3) ? src.get(0, 0) : Uniform(-32768, 32767));
        // One trial in 15 passes a mask step of 0.
        const int32_t maskStep = OneIn(15) ? 0 : mask.step();
        ExpectSameAsGeneric(
            mask,
            [&](const PrimitiveTable& t, TestImage<uint8_t>& d) {
                return t.compareConst16(src.roi(), src.step(), value, d.roi(), maskStep, size, op);
            },
            "compare " + Describe(size, op, value, maskStep));

        // Half the fills lie within int16; the rest are any int32.
        const int32_t fill = OneIn(2) ? Uniform(-32768, 32767) : Uniform(INT32_MIN, INT32_MAX);
        // Starts from the original dst16 again, since ExpectSameAsGeneric only changes copies.
        ExpectSameAsGeneric(
            dst16,
            [&](const PrimitiveTable& t, TestImage<int16_t>& d) {
                return t.set16(fill, d.roi(), d.step(), size);
            },
            "set " + Describe(size, fill));
    }
}

TEST_F(CrossBuild, BitwiseAnd) {
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        const ImgSize size = RandomSize();
        auto a = RandomImage<uint8_t>(size, 0);
        auto b = RandomImage<uint8_t>(size, 0);
        auto dst = RandomImage<uint8_t>(size, 3);
        const bool inPlace = OneIn(4);
        ExpectSameAsGeneric(
            dst,
            [&](const PrimitiveTable& t, TestImage<uint8_t>& d) {
                const uint8_t* first = inPlace ? d.roi() : a.roi();
                return t.and8(first, inPlace ? d.step() : a.step(), b.roi(), b.step(), d.roi(),
                              d.step(), size);
            },
            "and " + Describe(size, inPlace));
    }
}

// Widths around the chunks of every vector length and the 64-bit words, pixels mixing the
// masks' thresholds, the int16 limits and random values; no word past the row is written.
TEST_F(CrossBuild, BandRowBits) {
    static constexpr int16_t kSpecial[] = {249,  250,  399,  400,  599,    600,   -249, -250,
                                           -399, -400, -599, -600, -32768, 32767, 0};
    for (int32_t trial = 0; trial < kTrials; ++trial) {
        // Half the widths lie within one of a multiple of 32 (31 to 193); the rest run from 4 to
        // 200.
        const int32_t width = OneIn(2) ? 32 * Uniform(1, 6) + Uniform(-1, 1) : Uniform(4, 200);
        const auto pixel = [&]() {
            return OneIn(2) ? kSpecial[Uniform(0, 14)]
                            : static_cast<int16_t>(Uniform(-32768, 32767));
        };
        // Four rows of width pixels each, for the current and previous frames.
        std::vector<int16_t> now(4 * width);
        std::vector<int16_t> before(4 * width);
        for (int32_t i = 0; i < 4 * width; ++i) {
            now[i] = pixel();
            // Two pixels in three are unchanged between the frames.
            before[i] = OneIn(3) ? pixel() : now[i];
        }
        const int32_t words = BandBitWords(width);
        const auto run = [&](const PrimitiveTable& t) {
            // Each mask gets words + 1 words filled with a pattern. The extra word must survive as
            // a check that nothing is written past the row.
            std::vector<uint64_t> out(kBandMaskCount * (words + 1), 0x5a5a5a5a5a5a5a5aull);
            uint64_t* bits[kBandMaskCount];
            for (int32_t m = 0; m < kBandMaskCount; ++m) {
                bits[m] = out.data() + m * (words + 1);
            }
            t.bandRowBits(now.data(), before.data(), width, bits);
            return out;
        };
        const std::vector<uint64_t> expected = run(builds::generic::kTable);
        for (int32_t m = 0; m < kBandMaskCount; ++m) {
            // Only the class-0 build's end words are checked directly. Every other build must
            // equal the whole vector, end words included.
            ASSERT_EQ(expected[m * (words + 1) + words], 0x5a5a5a5a5a5a5a5aull) << width;
        }
        for (const Build& build : m_builds) {
            // The stubs' table has no band bits: they are called through the class's table.
            if (build.table->bandRowBits != nullptr) {
                ASSERT_EQ(run(*build.table), expected) << build.name << " width " << width;
            }
        }
    }
}

TEST_F(CrossBuild, AllocatorsAgree) {
    // Includes a zero width, a negative height and a width whose row does not fit in 32 bits.
    const ImgSize sizes[] = {{1, 1}, {63, 2}, {64, 3}, {100, 10}, {0, 4}, {4, -1}, {0x20000000, 1}};
    for (const ImgSize size : sizes) {
        int32_t expectedSteps[3] = {};
        void* images[3] = {
            builds::generic::kTable.alloc8(size.width, size.height, &expectedSteps[0]),
            builds::generic::kTable.alloc16(size.width, size.height, &expectedSteps[1]),
            builds::generic::kTable.alloc32(size.width, size.height, &expectedSteps[2]),
        };
        for (void* image : images) {
            // The class-0 results are needed only for their steps and null-ness, so the blocks are
            // freed at once, null ones included.
            builds::generic::kTable.free(image);
        }
        for (const Build& build : m_builds) {
            const PrimitiveTable& t = *build.table;
            // Starting at -1 makes a build that leaves the step unset fail the comparison.
            int32_t steps[3] = {-1, -1, -1};
            void* got[3] = {t.alloc8(size.width, size.height, &steps[0]),
                            t.alloc16(size.width, size.height, &steps[1]),
                            t.alloc32(size.width, size.height, &steps[2])};
            for (int32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(steps[i], expectedSteps[i]) << build.name;
                EXPECT_EQ(got[i] != nullptr, images[i] != nullptr) << build.name;
                // A null result also passes this check, since 0 % 64 is 0.
                EXPECT_EQ(reinterpret_cast<uintptr_t>(got[i]) % 64, 0u);
                t.free(got[i]);
            }
        }
    }
}

}  // namespace
