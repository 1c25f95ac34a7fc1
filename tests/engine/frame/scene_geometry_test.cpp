#include "engine/frame/scene_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/frame/lean_table.h"
#include "sample_scene.h"

namespace {

// A two-lane plane (64 half-grid columns, 24 bands) with its vanishing point placed directly.
std::vector<int32_t> TwoLaneTable(int32_t vanishColumn, int32_t vanishRow) {
    C_SceneGeometry geometry;
    geometry.planeWidth = 128;
    geometry.planeHeight = 192;
    geometry.vanishColumn = vanishColumn;
    geometry.vanishRow = vanishRow;
    std::vector<int32_t> table(64 * 24, 12345);
    FillLeanTable(geometry, table.data(), 64, 24);
    return table;
}

// Expected entries of one band as runs of {first column, last column, value}.
struct Run {
    int first, last, value;
};

void ExpectBand(const std::vector<int32_t>& table, int band, std::initializer_list<Run> runs) {
    for (const Run& run : runs) {
        for (int j = run.first; j <= run.last; ++j) {
            EXPECT_EQ(table[band * 64 + j], run.value) << "band " << band << " column " << j;
        }
    }
}

TEST(LeanTable, VanishingPointBeyondTheNearEnd) {
    const auto table = TwoLaneTable(64, 400);  // h = 32, v = 50
    ExpectBand(table, 23, {{0, 1, -1}, {2, 4, -2}, {5, 31, -1}, {32, 58, 0}, {59, 63, 1}});
    // trunc(-0.64) is 0 at column 0: truncation toward zero, not rounding down.
    ExpectBand(table, 0, {{0, 0, 0}, {1, 31, -1}, {32, 63, 0}});
}

TEST(LeanTable, VanishingPointInsideThePlane) {
    const auto table = TwoLaneTable(64, 100);  // v = 13
    ExpectBand(table, 13, {{0, 63, 0}});
    for (int j = 0; j < 64; ++j) {
        EXPECT_EQ(table[12 * 64 + j], j - 32) << j;
    }
    ExpectBand(table, 11, {{0, 0, -16}, {63, 63, 15}});
    // Band 14 (d = -1) continues every line through the vanishing point itself.
    for (int j = 0; j < 64; ++j) {
        EXPECT_EQ(table[14 * 64 + j], 32 - j) << j;
    }
}

TEST(LeanTable, NegativeVanishingPointRoundsItsBandTowardZero) {
    // vy * 24 / 192 + 0.5 = -0.75 + 0.5 = -0.25 truncates to band 0, not -1.
    const auto table = TwoLaneTable(64, -6);
    ExpectBand(table, 0, {{0, 63, 0}});
}

TEST(MapPointToGrid, TruncatesAndRejectsWhatHasNoInt32Value) {
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double halving[9] = {1, 0, 0, 0, 1, 0, 0, 0, -2};
    int32_t column = 7, row = 7;
    ASSERT_TRUE(MapPointToGrid(5, -3, halving, &column, &row));
    EXPECT_EQ(column, -2);  // -2.5 toward zero
    EXPECT_EQ(row, 1);      // 1.5 toward zero
    ASSERT_TRUE(MapPointToGrid(-32768, 32767, identity, &column, &row));
    EXPECT_EQ(column, -32768);
    EXPECT_EQ(row, 32767);

    const double onHorizon[9] = {1, 0, 0, 0, 1, 0, 1, 0, 0};  // d = x
    const double huge[9] = {1e9, 0, 0, 0, 1, 0, 0, 0, 1};
    const double tiny[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1e-300};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double notANumber[9] = {nan, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        const char* name;
        const double* m;
        int32_t x, y;
    } failures[] = {{"denominator exactly 0", onHorizon, 0, 5},
                    {"beyond int32", huge, 3, 0},
                    {"infinite", tiny, 1, 1},
                    {"not a number", notANumber, 1, 1}};
    for (const auto& f : failures) {
        column = 7, row = 7;
        EXPECT_FALSE(MapPointToGrid(f.x, f.y, f.m, &column, &row)) << f.name;
        EXPECT_EQ(column, 7) << f.name;
        EXPECT_EQ(row, 7) << f.name;
    }
}

TEST(SceneGeometry, SampleRoadLeansAwayFromTheCentreBelowThePicture) {
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(SampleInitParams(2), calibration), ORVEX_OK);
    C_SceneGeometry geometry;
    ASSERT_TRUE(ComputeSceneGeometry(geometry, 640, 480, 128, 192, calibration.B));
    ASSERT_NE(geometry.leanTable, nullptr);
    // The sample camera looks straight down a symmetric road, so the vertical vanishing point
    // lies on the road's centre line, beyond the near end of the plane.
    EXPECT_NEAR(geometry.vanishColumn, 64, 1);
    EXPECT_GT(geometry.vanishRow, 191);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(geometry.M[i], double(calibration.B[i]));
    }
    EXPECT_EQ(geometry.K[2], 320);
    EXPECT_EQ(geometry.K[5], 240);
    const int32_t* table = geometry.leanTable.get();
    EXPECT_LE(table[23 * 64 + 0], 0);  // left of the centre leans further left away from us
    EXPECT_GE(table[23 * 64 + 63], 0);
    EXPECT_LT(table[23 * 64 + 0], table[23 * 64 + 63]);
}

TEST(SceneGeometry, DegenerateMatricesFailWithNoTable) {
    // With a 1 x 1 frame the camera matrix is diag(290, 290, 1).
    const struct {
        const char* name;
        float B[9];
    } cases[] = {
        {"singular", {1, 2, 3, 2, 4, 6, 0, 0, 1}},
        {"vanishing point at infinity", {1, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"vanishing point beyond int32", {1, 0, 0, 0, 1e-20f, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        C_SceneGeometry geometry;
        geometry.leanTable.reset(new int32_t[1]);
        EXPECT_FALSE(ComputeSceneGeometry(geometry, 1, 1, 128, 192, c.B)) << c.name;
        EXPECT_EQ(geometry.leanTable, nullptr) << c.name;
    }
}

TEST(SceneGeometry, SingularMatrixFailsTheBuild) {
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(SampleInitParams(2), calibration), ORVEX_OK);
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(calibration, 640, 480, 25));
    EXPECT_NE(engine.SceneGeometry().leanTable, nullptr);

    const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    std::copy(singular, singular + 9, calibration.B);
    EXPECT_FALSE(engine.Rebuild(calibration, 640, 480, 25));
    EXPECT_FALSE(engine.IsInitialised());
    EXPECT_EQ(engine.SceneGeometry().leanTable, nullptr);
}

TEST(SceneGeometry, LeanTableIsFreedWhenTheFramePreparationFails) {
    EngineCalibration calibration;
    ASSERT_EQ(BuildCalibration(SampleInitParams(2), calibration), ORVEX_OK);
    // The same projective map, scaled beyond what the frame preparation's fixed point holds.
    for (float& b : calibration.B) {
        b *= 1e15f;
    }
    C_SceneGeometry geometry;
    ASSERT_TRUE(ComputeSceneGeometry(geometry, 640, 480, 128, 192, calibration.B));
    C_Engine engine;
    EXPECT_FALSE(engine.Rebuild(calibration, 640, 480, 25));
    EXPECT_EQ(engine.SceneGeometry().leanTable, nullptr);
}

}  // namespace
