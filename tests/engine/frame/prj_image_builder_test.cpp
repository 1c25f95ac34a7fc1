// What the frame preparation makes of a frame: the plane, its edges, the pairs and the background.
#include "engine/frame/prj_image_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kPW = 64, kPH = 192, kHW = 32, kHH = 96;
// Plane pixel (c, r) samples picture pixel (c + 1, r + 1), so the whole plane sees the picture.
constexpr int32_t kW = kPW + 2, kH = kPH + 2;

class FramePreparation : public ::testing::Test {
protected:
    void SetUp() override {
        const PrjImageParams params{kW, kH, kPW, kPH, {1, 0, 1, 0, 1, 1, 0, 0, 1}};
        ASSERT_TRUE(builder.Init(params));
    }

    // A picture whose pixel (x, y) is f(x, y).
    template <typename F>
    static std::vector<uint8_t> Picture(F f) {
        std::vector<uint8_t> frame(kW * kH);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                frame[y * kW + x] = static_cast<uint8_t>(f(x, y));
            }
        }
        return frame;
    }

    PrjImageSet Process(const std::vector<uint8_t>& frame) {
        builder.Process(frame.data());
        PrjImageSet images;
        builder.GetImages(images);
        return images;
    }

    C_PrjImageBuilder builder;
};

int16_t At(const int16_t* image, int32_t width, int32_t c, int32_t r) {
    return image[r * width + c];
}

TEST_F(FramePreparation, ConstantGreyIsHalvedAndHasNoEdges) {
    const PrjImageSet images = Process(Picture([](int, int) { return 201; }));
    for (int32_t k = 0; k < kPW * kPH; ++k) {
        ASSERT_EQ(images.prj[k], 100) << k;
        ASSERT_EQ(images.mag[k], 0) << k;
    }
    for (int32_t k = 0; k < kHW * kHH; ++k) {
        ASSERT_EQ(images.halfB[k], 0) << k;
        ASSERT_EQ(images.halfC[k], 0) << k;
    }
}

TEST(FramePreparationOutside, PlanePixelsOutsideThePictureAreZeroAndTheFrameIsOnlyRead) {
    // The identity on a picture 100 rows high: the plane's right part, its lower part and its
    // top-left pixel (entry 0) see no picture. One column wide, each of its rows 1..99 leaves a
    // single seen pixel between two runs of outside ones.
    for (const int32_t W : {40, 1}) {
        SCOPED_TRACE(testing::Message() << "picture width " << W);
        C_PrjImageBuilder builder;
        ASSERT_TRUE(builder.Init(PrjImageParams{W, 100, kPW, kPH, {1, 0, 0, 0, 1, 0, 0, 0, 1}}));
        const std::vector<uint8_t> frame(W * 100, 255);
        builder.Process(frame.data());
        PrjImageSet images;
        builder.GetImages(images);
        for (int32_t r = 0; r < kPH; ++r) {
            for (int32_t c = 0; c < kPW; ++c) {
                const bool seen = c < W && r < 100 && (c != 0 || r != 0);
                ASSERT_EQ(images.prj[r * kPW + c], seen ? 127 : 0) << c << ", " << r;
            }
        }
        EXPECT_EQ(frame, std::vector<uint8_t>(W * 100, 255));
    }
}

TEST_F(FramePreparation, HorizontalEdgeSignFollowsItsBrightSide) {
    // Plane rows 0..98 are 10, rows 99.. are 110: the derivative centred on rows 98 and 99 is
    // stored one row below its centre, at rows 99 and 100.
    for (const bool darkAbove : {true, false}) {
        const PrjImageSet images =
            Process(Picture([darkAbove](int, int y) { return (y < 100) == darkAbove ? 20 : 220; }));
        const int sign = darkAbove ? -1 : 1;
        for (int32_t c = 0; c < kPW - 2; ++c) {
            EXPECT_EQ(At(images.mag, kPW, c, 98), 0) << c;
            EXPECT_EQ(At(images.mag, kPW, c, 99), 400) << c;
            EXPECT_EQ(At(images.mag, kPW, c, 100), 400) << c;
            EXPECT_EQ(At(images.mag, kPW, c, 101), 0) << c;
        }
        // Five-sums along the rows, then 2 x 2 sums: rows 98..99 and 100..101 of the plane
        // are half-grid rows 49 and 50, each with one edge row of 5 x 400.
        for (int32_t j = 1; j <= 29; ++j) {
            EXPECT_EQ(At(images.halfC, kHW, j, 48), 0) << j;
            EXPECT_EQ(At(images.halfC, kHW, j, 49), sign * 4000) << j;
            EXPECT_EQ(At(images.halfC, kHW, j, 50), sign * 4000) << j;
            EXPECT_EQ(At(images.halfC, kHW, j, 51), 0) << j;
            EXPECT_EQ(At(images.halfB, kHW, j, 49), 0) << j;
        }
        // Next to the unwritten last two columns the row sums hold four and three edge pixels;
        // columns 0 and 1 of the sums are never written.
        EXPECT_EQ(At(images.halfC, kHW, 30, 49), sign * (1600 + 1200));
        EXPECT_EQ(At(images.halfC, kHW, 0, 49), 0);
    }
}

TEST_F(FramePreparation, VerticalEdgeLandsOneColumnLeftOfItsCentre) {
    // Plane columns 0..28 are 10, columns 29.. are 110: the derivative centred on columns 28
    // and 29 is stored at columns 27 and 28, left minus right, so negative.
    const PrjImageSet images = Process(Picture([](int x, int) { return x < 30 ? 20 : 220; }));
    for (int32_t r = 2; r < kPH; ++r) {
        EXPECT_EQ(At(images.mag, kPW, 26, r), 0) << r;
        EXPECT_EQ(At(images.mag, kPW, 27, r), 400) << r;
        EXPECT_EQ(At(images.mag, kPW, 28, r), 400) << r;
        EXPECT_EQ(At(images.mag, kPW, 29, r), 0) << r;
    }
    EXPECT_EQ(At(images.mag, kPW, 27, 1), 0);  // rows 0 and 1 are never written
    // Column sums over plane rows 4..187 are 5 x -400; half-grid columns 13 (26, 27) and
    // 14 (28, 29) each hold one edge column.
    for (int32_t i = 2; i < kHH - 2; ++i) {
        EXPECT_EQ(At(images.halfB, kHW, 12, i), 0) << i;
        EXPECT_EQ(At(images.halfB, kHW, 13, i), -4000) << i;
        EXPECT_EQ(At(images.halfB, kHW, 14, i), -4000) << i;
        EXPECT_EQ(At(images.halfB, kHW, 15, i), 0) << i;
        EXPECT_EQ(At(images.halfC, kHW, 13, i), 0) << i;
    }
    // Plane rows 2 and 3 sum three and four written rows: -1200 - 1600.
    EXPECT_EQ(At(images.halfB, kHW, 13, 1), -2800);
}

TEST_F(FramePreparation, PairsAlternateBetweenAnalysedFrames) {
    const auto edge = Picture([](int x, int) { return x < 30 ? 20 : 220; });
    const auto flat = Picture([](int, int) { return 120; });
    const PrjImageSet first = Process(edge);
    EXPECT_EQ(At(first.magPrev, kPW, 27, 50), 0);  // cleared at allocation
    const PrjImageSet second = Process(flat);
    EXPECT_EQ(second.magPrev, first.mag);
    EXPECT_EQ(second.halfBPrev, first.halfB);
    EXPECT_EQ(second.halfCPrev, first.halfC);
    EXPECT_NE(second.mag, first.mag);
    EXPECT_EQ(At(second.magPrev, kPW, 27, 50), 400);
    EXPECT_EQ(At(second.mag, kPW, 27, 50), 0);
    const PrjImageSet third = Process(edge);
    EXPECT_EQ(third.mag, first.mag);
    EXPECT_EQ(third.magPrev, second.mag);
    // The single images stay where they are.
    EXPECT_EQ(third.prj, first.prj);
    EXPECT_EQ(third.bg8, first.bg8);
    EXPECT_EQ(third.work8, first.work8);
}

TEST_F(FramePreparation, BackgroundIsTheMeanOfCompleteBlocksOf128Frames) {
    const auto ramp = Picture([](int x, int y) { return (x * 3 + y) % 256; });
    const auto flat = Picture([](int, int) { return 200; });
    const std::vector<uint8_t> expectedRamp = [&] {
        const PrjImageSet images = Process(ramp);
        return std::vector<uint8_t>(images.prj, images.prj + kPW * kPH);
    }();
    PrjImageSet images{};
    for (int frame = 2; frame <= 127; ++frame) {
        images = Process(ramp);
    }
    EXPECT_EQ(std::vector<uint8_t>(images.bg8, images.bg8 + kPW * kPH),
              std::vector<uint8_t>(kPW * kPH, 0));
    images = Process(ramp);  // the 128th
    EXPECT_EQ(std::vector<uint8_t>(images.bg8, images.bg8 + kPW * kPH), expectedRamp);
    for (int frame = 129; frame <= 255; ++frame) {
        images = Process(flat);
    }
    EXPECT_EQ(std::vector<uint8_t>(images.bg8, images.bg8 + kPW * kPH), expectedRamp);
    images = Process(flat);  // the 256th
    EXPECT_EQ(std::vector<uint8_t>(images.bg8, images.bg8 + kPW * kPH),
              std::vector<uint8_t>(kPW * kPH, 100));
}

TEST_F(FramePreparation, RebuildStartsThePairsAndTheBlockAgain) {
    const auto flat = Picture([](int, int) { return 200; });
    for (int frame = 1; frame <= 100; ++frame) {
        Process(flat);
    }
    builder.Free();
    EXPECT_EQ(builder.LookupTable().entries, nullptr);
    builder.Free();  // harmless twice
    ASSERT_TRUE(builder.Init(PrjImageParams{kW, kH, kPW, kPH, {1, 0, 1, 0, 1, 1, 0, 0, 1}}));
    PrjImageSet images{};
    for (int frame = 1; frame <= 127; ++frame) {
        images = Process(flat);
    }
    EXPECT_EQ(images.bg8[500], 0);
    images = Process(flat);
    EXPECT_EQ(images.bg8[500], 100);
}

}  // namespace
