// The one-pass edge images of every processor-class build against the same images made step by
// step with the image primitives, on random planes and on planes with the steepest edges the
// halved bytes allow.
#include "engine/frame/edge_images.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/primitives/image_primitives.h"
#include "engine/primitives/processor_dispatch.h"

namespace {

struct Plane {
    int32_t width, height;
};

struct EdgeImages {
    std::vector<int16_t> mag, halfB, halfC;
};

// The step-by-step form: derivatives, magnitude, 5-pixel box sums along and across rows, and
// sums over the cells of the half grid that wrap in int16.
EdgeImages StepByStep(const std::vector<uint8_t>& prj, Plane p) {
    const int32_t PW = p.width, PH = p.height, HW = PW / 2, HH = PH / 2;
    const int32_t step8 = PW, step16 = 2 * PW;
    const ImgSize plane{PW, PH}, inner{PW - 2, PH - 2};
    const size_t n = static_cast<size_t>(PW) * PH;
    std::vector<int16_t> gx(n), ngy(n), zero(n), absA(n), absB(n), mag(n), rowSum(n), colSum(n);
    const int32_t ones[5] = {1, 1, 1, 1, 1};
    const uint8_t* in = prj.data() + PW + 1;
    EXPECT_EQ(ImgSobelY8To16(in, step8, gx.data() + 2 * PW, step16, inner, ImgMask3x3), ImgOk);
    EXPECT_EQ(ImgSub16Scaled(gx.data(), step16, zero.data(), step16, ngy.data(), step16, plane, 0),
              ImgOk);
    EXPECT_EQ(ImgSobelX8To16(in, step8, gx.data() + 2 * PW, step16, inner, ImgMask3x3), ImgOk);
    EXPECT_EQ(ImgAbs16(ngy.data(), step16, absA.data(), step16, plane), ImgOk);
    EXPECT_EQ(ImgAbs16(gx.data(), step16, absB.data(), step16, plane), ImgOk);
    EXPECT_EQ(
        ImgAdd16Scaled(absA.data(), step16, absB.data(), step16, mag.data(), step16, plane, 0),
        ImgOk);
    EXPECT_EQ(ImgFilterRow16(ngy.data() + 2, step16, rowSum.data() + 2, step16, ImgSize{PW - 4, PH},
                             ones, 5, 2, 1),
              ImgOk);
    EXPECT_EQ(ImgFilterColumn16(gx.data() + 2 * PW, step16, colSum.data() + 2 * PW, step16,
                                ImgSize{PW, PH - 4}, ones, 5, 2, 1),
              ImgOk);
    EdgeImages out{mag, std::vector<int16_t>(HW * HH), std::vector<int16_t>(HW * HH)};
    const auto sum4 = [PW](const int16_t* top) {
        return static_cast<int16_t>(static_cast<uint16_t>(top[0]) + static_cast<uint16_t>(top[1]) +
                                    static_cast<uint16_t>(top[PW]) +
                                    static_cast<uint16_t>(top[PW + 1]));
    };
    for (int32_t i = 0; i < HH; ++i) {
        for (int32_t j = 0; j < HW; ++j) {
            out.halfB[i * HW + j] = sum4(colSum.data() + 2 * i * PW + 2 * j);
            out.halfC[i * HW + j] = sum4(rowSum.data() + 2 * i * PW + 2 * j);
        }
    }
    return out;
}

EdgeImages OnePass(EdgeImageKernel kernel, const std::vector<uint8_t>& prj, Plane p) {
    const size_t n = static_cast<size_t>(p.width) * p.height;
    // Filled with garbage: every pixel of the results must be written.
    EdgeImages out{std::vector<int16_t>(n, 77), std::vector<int16_t>(n / 4, 77),
                   std::vector<int16_t>(n / 4, 77)};
    // The two bytes the kernel may read past the plane hold what no plane pixel can.
    std::vector<uint8_t> padded(prj);
    padded.resize(prj.size() + 2, 255);
    std::vector<int16_t> rows(kEdgeScratchRows * static_cast<size_t>(EdgeScratchStride(p.width)),
                              77);
    kernel(padded.data(), p.width, p.height,
           {out.mag.data(), out.halfB.data(), out.halfC.data(), rows.data()});
    return out;
}

// Every build this processor can run: the classes up to its own, whose features it has.
void ExpectSame(const std::vector<uint8_t>& prj, Plane p, const char* what) {
    const EdgeImages want = StepByStep(prj, p);
    const int32_t best = SelectProcessorClass();
    for (int32_t c = ProcessorGeneric; c <= best; ++c) {
        const EdgeImages got =
            OnePass(EdgeImageBuildOfClass(static_cast<ProcessorClass>(c)), prj, p);
        SCOPED_TRACE(::testing::Message()
                     << what << " " << p.width << " x " << p.height << " class " << c);
        EXPECT_EQ(got.mag, want.mag);
        EXPECT_EQ(got.halfB, want.halfB);
        EXPECT_EQ(got.halfC, want.halfC);
    }
}

TEST(EdgeImages, EqualTheStepByStepImagesOnEveryPlane) {
    const Plane planes[] = {{8, 8}, {64, 192}, {192, 192}, {384, 192}, {34, 10}, {128, 16}};
    std::mt19937 random(7);
    for (const Plane p : planes) {
        const size_t n = static_cast<size_t>(p.width) * p.height;
        std::vector<uint8_t> noise(n), chequer(n), stripes(n);
        for (size_t k = 0; k < n; ++k) {
            noise[k] = static_cast<uint8_t>(random() % 128);
            const size_t c = k % p.width, r = k / p.width;
            chequer[k] = (c + r) % 2 == 0 ? 127 : 0;
            stripes[k] = (c / 2 + r / 2) % 2 == 0 ? 127 : 0;
        }
        ExpectSame(noise, p, "noise");
        ExpectSame(chequer, p, "chequer");
        ExpectSame(stripes, p, "2-pixel chequer");
    }
}

}  // namespace
