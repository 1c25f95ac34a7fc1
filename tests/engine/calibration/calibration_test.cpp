#include "engine/calibration/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "sample_scene.h"

namespace {

struct Mapped {
    double x, y;
};

Mapped Map(const float m[9], double x, double y) {
    const double w = double(m[6]) * x + double(m[7]) * y + double(m[8]);
    return {(double(m[0]) * x + double(m[1]) * y + double(m[2])) / w,
            (double(m[3]) * x + double(m[4]) * y + double(m[5])) / w};
}

// Signed distance of p from the line through a and b, in pixels.
double DistanceFromLine(Mapped p, AffixmentPoint a, AffixmentPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

class SampleCalibration : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SampleCalibration, PlaneLiesBetweenTheRoadEdges) {
    const ORVEX_InitParams params = SampleInitParams(GetParam());
    EngineCalibration cal;
    ASSERT_EQ(BuildCalibration(params, cal), ORVEX_OK);
    const int planeWidth = int(GetParam()) * 64;
    const AffixmentScene& s = params.scene;
    for (int row = 0; row < 192; row += 19) {
        EXPECT_NEAR(DistanceFromLine(Map(cal.B, 0, row), s.leftRoadEdge[0], s.leftRoadEdge[1]), 0,
                    1e-3);
        EXPECT_NEAR(
            DistanceFromLine(Map(cal.B, planeWidth, row), s.rightRoadEdge[0], s.rightRoadEdge[1]),
            0, 1e-3);
    }
    // The left edge leaves the picture through its bottom row: that is row 191.
    const Mapped nearLeft = Map(cal.B, 0, 191);
    EXPECT_NEAR(nearLeft.y, 479, 1e-3);
    EXPECT_NEAR(cal.metresPerRow, 0.125f, 0);
    EXPECT_NEAR(cal.metresPerColumn, 10.0 / planeWidth, 1e-6);
}

TEST_P(SampleCalibration, EightRowsPerMetreAlongTheRoad) {
    const ORVEX_InitParams params = SampleInitParams(GetParam());
    EngineCalibration cal;
    ASSERT_EQ(BuildCalibration(params, cal), ORVEX_OK);
    // Reference points 1 and 4 lie 40 m apart on the left edge.
    const Mapped nearPoint = Map(cal.A, 70, 460);
    const Mapped farPoint = Map(cal.A, 270, 140);
    EXPECT_NEAR(nearPoint.y - farPoint.y, 320, 1e-3);
    EXPECT_NEAR(nearPoint.x, 0, 1e-3);
    EXPECT_NEAR(farPoint.x, 0, 1e-3);
    // A is the inverse of B up to float precision.
    const Mapped there = Map(cal.B, 100, 50);
    const Mapped back = Map(cal.A, there.x, there.y);
    EXPECT_NEAR(back.x, 100, 1e-2);
    EXPECT_NEAR(back.y, 50, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Lanes, SampleCalibration, ::testing::Values(1u, 2u, 3u, 6u));

TEST(BuildCalibration, SharesAreCopiedOrDefaulted) {
    struct Case {
        uint32_t lanes;
        std::array<uint32_t, 6> given;
        std::array<int32_t, 6> expected;
        int compared;
    };
    const Case cases[] = {
        {3, {0, 0, 0, 0, 0, 0}, {33, 33, 34}, 3},
        {6, {0, 0, 0, 0, 0, 0}, {17, 16, 17, 16, 17, 17}, 6},
        {4, {0, 0, 0, 0, 0, 0}, {25, 25, 25, 25}, 4},
        {5, {0, 0, 0, 0, 0, 0}, {20, 20, 20, 20, 20}, 5},
        {1, {0, 9, 9, 9, 9, 9}, {100}, 1},
        {2, {30, 70, 0, 0, 0, 0}, {30, 70}, 2},
        {3, {33, 33, 34, 7, 7, 7}, {33, 33, 34, 7, 7, 7}, 6},
    };
    for (const Case& c : cases) {
        ORVEX_InitParams params = SampleInitParams(c.lanes);
        std::copy(c.given.begin(), c.given.end(), params.scene.laneWidth);
        EngineCalibration cal;
        ASSERT_EQ(BuildCalibration(params, cal), ORVEX_OK);
        EXPECT_EQ(cal.lanes, int32_t(c.lanes));
        for (int i = 0; i < c.compared; ++i) {
            EXPECT_EQ(cal.shares[i], c.expected[i]) << "lanes " << c.lanes << " entry " << i;
        }
    }
}

TEST(BuildCalibration, GroundPointsAreCentimetres) {
    // The same road given in decimetre-sized numbers is a road ten times narrower.
    ORVEX_InitParams params = SampleInitParams(2);
    for (auto& p : params.scene.earth) {
        p.x = int16_t(p.x / 10);
        p.y = int16_t(p.y / 10);
    }
    EngineCalibration cal;
    ASSERT_EQ(BuildCalibration(params, cal), ORVEX_OK);
    EXPECT_NEAR(cal.metresPerColumn, 1.0 / 128, 1e-7);
}

TEST(BuildCalibration, DegenerateScenesFail) {
    using Mutation = void (*)(AffixmentScene&);
    const Mutation mutations[] = {
        [](AffixmentScene& s) { s.image[2] = s.image[1]; },  // repeated point
        [](AffixmentScene& s) {
            s.earth[1] = {0, 0};
            s.earth[2] = {500, 0};
        },                                                                     // collinear
        [](AffixmentScene& s) { s.leftRoadEdge[1] = s.leftRoadEdge[0]; },      // zero length
        [](AffixmentScene& s) { s.leftRoadEdge[1].y = s.leftRoadEdge[0].y; },  // horizontal
        [](AffixmentScene& s) { s.rightRoadEdge[1].y = s.rightRoadEdge[0].y; },
        [](AffixmentScene& s) {  // right edge on the left edge's line: zero road width
            s.rightRoadEdge[0] = s.leftRoadEdge[0];
            s.rightRoadEdge[1] = s.leftRoadEdge[1];
        },
        [](AffixmentScene& s) {  // upper ends first: the zone would run back past the camera
            std::swap(s.leftRoadEdge[0], s.leftRoadEdge[1]);
            std::swap(s.rightRoadEdge[0], s.rightRoadEdge[1]);
        },
        [](AffixmentScene& s) { std::swap(s.leftRoadEdge[0], s.leftRoadEdge[1]); },
        // Reference points in crossed order: two of them would lie behind the camera.
        [](AffixmentScene& s) { std::swap(s.image[2], s.image[3]); },
    };
    for (size_t i = 0; i < std::size(mutations); ++i) {
        ORVEX_InitParams params = SampleInitParams(2);
        mutations[i](params.scene);
        EngineCalibration cal;
        EXPECT_EQ(BuildCalibration(params, cal), ORVEX_ERR_PARAMS) << "case " << i;
    }
}

// Four reference points (pixels; ground in centimetres) and the road edges, each given as
// {first, second} end.
void PlaceScene(AffixmentScene& s, const std::array<AffixmentPoint, 4>& image,
                const std::array<AffixmentPoint, 4>& earth,
                const std::array<AffixmentPoint, 2>& left,
                const std::array<AffixmentPoint, 2>& right) {
    std::copy(image.begin(), image.end(), s.image);
    std::copy(earth.begin(), earth.end(), s.earth);
    std::copy(left.begin(), left.end(), s.leftRoadEdge);
    std::copy(right.begin(), right.end(), s.rightRoadEdge);
}

// A zone given upper end first runs from the picture's bottom row back towards the camera. It is
// accepted while its far row stays in front of the camera's own line (the ground line that the
// picture shows at infinity) and refused once that row lies on the line.
TEST(BuildCalibration, AZoneMustEndBeforeTheCamerasOwnLine) {
    // The camera's own line is ground y = 8 m; a ground point D metres in front of it appears in
    // picture row 63 + 9932 / D. The left edge leaves a 480-row picture at row 479, D = 23.875 m:
    // exactly the 191 plane rows of the zone, so far row 0 lies on the line. With these numbers
    // its denominator comes out exactly 0 (most shifts of them leave a rounding residue); the
    // near corners' are negative. In 479 rows the zone ends short of the line.
    for (const auto& [height, expected] : {std::pair{479, ORVEX_OK}, {480, ORVEX_ERR_PARAMS}}) {
        ORVEX_InitParams params = SampleInitParamsForFrame(2, 640, height);
        PlaceScene(params.scene, {{{220, 271}, {420, 271}, {370, 167}, {270, 167}}},
                   {{{50, 5575}, {450, 5575}, {450, 10350}, {50, 10350}}},
                   {{{270, 167}, {220, 271}}}, {{{370, 167}, {420, 271}}});
        EngineCalibration cal;
        EXPECT_EQ(BuildCalibration(params, cal), expected) << "frame height " << height;
    }
}

// Ground positions are whole centimetres: a road one centimetre wide is the narrowest a scene
// can give, and it is accepted.
TEST(BuildCalibration, ARoadOneCentimetreWideIsAccepted) {
    ORVEX_InitParams params = SampleInitParams(2);
    // A top-down picture at 100 pixels per metre, with the right edge one pixel right of the left.
    // Placed here, the width comes out at exactly the bound (elsewhere it rounds either side).
    PlaceScene(params.scene, {{{110, 400}, {210, 400}, {210, 300}, {110, 300}}},
               {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, {{{110, 479}, {110, 0}}},
               {{{111, 479}, {111, 0}}});
    EngineCalibration cal;
    ASSERT_EQ(BuildCalibration(params, cal), ORVEX_OK);
    EXPECT_NEAR(cal.metresPerColumn, 0.01 / 128, 1e-9);
}

TEST(MapPoint, RoundsHalfAwayFromZeroAndKeepsLow16Bits) {
    struct Case {
        double scale;
        int16_t in, expected;
    };
    const Case cases[] = {{0.5, 5, 3},    {0.5, -5, -3},      {0.249, 10, 2},
                          {-0.04, 10, 0}, {1000, 40, -25536}, {1, -32768, -32768}};
    for (const Case& c : cases) {
        const double m[9] = {c.scale, 0, 0, 0, c.scale, 0, 0, 0, 1};
        ORVEX_Point out{};
        ASSERT_TRUE(MapPoint({c.in, c.in}, m, out));
        EXPECT_EQ(out.x, c.expected) << c.scale << " x " << c.in;
        EXPECT_EQ(out.y, c.expected);
    }
}

TEST(MapPoint, PointsAtInfinityOrBeyondInt32FailWithoutWriting) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double horizon[9] = {1, 0, 0, 0, 1, 0, 0, 1e-17, 0};
    const double notANumber[9] = {1, 0, 0, 0, 1, 0, 0, 0, nan};
    const double huge[9] = {1e6, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const double* m : {horizon, notANumber, huge}) {
        ORVEX_Point out{11, 12};
        EXPECT_FALSE(MapPoint({30000, 1}, m, out));
        EXPECT_EQ(out.x, 11);
        EXPECT_EQ(out.y, 12);
    }
}

}  // namespace
