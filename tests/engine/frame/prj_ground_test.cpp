// A pattern painted on the road comes out in the plane where the calibration puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/frame/prj_image_builder.h"
#include "sample_scene.h"

namespace {

constexpr int32_t kLanes = 2, kPW = kLanes * 64, kPH = 192, kSquare = 16;

bool Map(const float m[9], double x, double y, double& X, double& Y) {
    const double d = double(m[6]) * x + double(m[7]) * y + double(m[8]);
    if (d == 0) {
        return false;
    }
    X = (double(m[0]) * x + double(m[1]) * y + double(m[2])) / d;
    Y = (double(m[3]) * x + double(m[4]) * y + double(m[5])) / d;
    return true;
}

// Chequerboard of 16 x 16 plane pixels, bright where the square indices sum to an even number.
uint8_t Chequer(double c, double r) {
    const auto i = static_cast<int64_t>(std::floor(c / kSquare));
    const auto j = static_cast<int64_t>(std::floor(r / kSquare));
    return ((i + j) & 1) == 0 ? 220 : 40;
}

bool FarFromSquareBorders(int32_t c, int32_t r) {
    constexpr int32_t kMargin = 3;  // one picture pixel spans up to 2.3 plane rows far away
    const auto far = [](int32_t v) {
        const int32_t m = v % kSquare;
        return m >= kMargin && m <= kSquare - kMargin;
    };
    return far(c) && far(r);
}

TEST(FramePreparationOnTheRoad, ChequerboardOnTheGroundAppearsInThePlane) {
    const ORVEX_InitParams params = SampleInitParams(kLanes);
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
    const int32_t W = params.frameWidth, H = params.frameHeight;

    // Each picture pixel shows the ground point at its centre, found through A.
    std::vector<uint8_t> frame(W * H, 0);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            double c, r;
            if (Map(calibration.A, x + 0.5, y + 0.5, c, r)) {
                frame[y * W + x] = Chequer(c, r);
            }
        }
    }

    C_PrjImageBuilder builder;
    PrjImageParams prjParams{W, H, kPW, kPH, {}};
    std::copy(calibration.B, calibration.B + 9, prjParams.B);
    ASSERT_TRUE(builder.Init(prjParams));
    builder.Process(frame.data());
    PrjImageSet images;
    builder.GetImages(images);

    int checked = 0;
    for (int32_t r = 0; r < kPH; ++r) {
        for (int32_t c = 0; c < kPW; ++c) {
            double x, y;
            ASSERT_TRUE(Map(calibration.B, c, r, x, y));
            if (!FarFromSquareBorders(c, r) || x < 1 || y < 1 || x >= W - 1 || y >= H - 1) {
                continue;
            }
            ASSERT_EQ(images.prj[r * kPW + c], Chequer(c, r) >> 1) << c << ", " << r;
            ++checked;
        }
    }
    EXPECT_GT(checked, kPW * kPH / 3);
}

}  // namespace
