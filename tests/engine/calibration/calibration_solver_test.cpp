/*
 * Checks the calibration solver's numeric parts. ComputeHomography4 fits a row-major 3x3
 * homography that takes four source points onto four target points. FindPivotRow and SolveLinear12
 * do partial-pivot elimination on a 12-by-13 augmented system, and Invert3x3 inverts a 3x3 matrix.
 * Most failing cases prefill the output with a marker value and expect it unchanged, so a refused
 * input writes nothing. Repeated or collinear points, zero pivots, singular or near-singular
 * matrices and NaN or infinite entries must all be refused.
 */
#include "engine/calibration/calibration_solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using ::testing::DoubleNear;
using ::testing::Each;
using ::testing::ElementsAre;

// Applies H in homogeneous coordinates: row 3 gives the divisor w, and rows 1 and 2 divided by w
// give the mapped point, which must land within 1e-9.
void ExpectMaps(const double H[9], double x, double y, double X, double Y) {
    const double w = H[6] * x + H[7] * y + H[8];
    EXPECT_NEAR((H[0] * x + H[1] * y + H[2]) / w, X, 1e-9);
    EXPECT_NEAR((H[3] * x + H[4] * y + H[5]) / w, Y, 1e-9);
}

TEST(ComputeHomography4, UnitSquareOntoItselfIsIdentity) {
    const double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    double H[9];
    ASSERT_TRUE(ComputeHomography4(square, square, H));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(H[i], identity[i], 1e-12) << i;
    }
}

TEST(ComputeHomography4, ScaledSquareGivesDiagonal) {
    const double from[8] = {0, 0, 100, 0, 100, 100, 0, 100};
    const double to[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    double H[9];
    ASSERT_TRUE(ComputeHomography4(from, to, H));
    // The bare 1.0 compares exactly, so the fitted matrix is scaled until its last entry is 1.
    // That leaves 1/100 on the diagonal.
    EXPECT_THAT(H, ElementsAre(DoubleNear(0.01, 1e-15), DoubleNear(0, 1e-15), DoubleNear(0, 1e-15),
                               DoubleNear(0, 1e-15), DoubleNear(0.01, 1e-15), DoubleNear(0, 1e-15),
                               DoubleNear(0, 1e-15), DoubleNear(0, 1e-15), 1.0));
}

TEST(ComputeHomography4, PerspectiveQuadrilateralMapsEveryPair) {
    // Maps a picture trapezoid, wide at the bottom and narrow at the top, onto a ground rectangle
    // 10 wide and 40 long.
    const double from[8] = {70, 460, 570, 460, 370, 140, 270, 140};
    const double to[8] = {-5, 0, 5, 0, 5, 40, -5, 40};
    double H[9];
    ASSERT_TRUE(ComputeHomography4(from, to, H));
    for (int k = 0; k < 4; ++k) {
        ExpectMaps(H, from[2 * k], from[2 * k + 1], to[2 * k], to[2 * k + 1]);
    }
}

TEST(ComputeHomography4, DegeneratePictureSetsFailAndLeaveHUntouched) {
    const double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The first three points share the line y = x, and the repeated set gives the same point
    // twice.
    const double collinear[8] = {0, 0, 1, 1, 2, 2, 0, 5};
    const double repeated[8] = {0, 0, 0, 0, 1, 1, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double withNaN[8] = {0, 0, 1, 0, nan, 1, 0, 1};
    for (const double* bad : {collinear, repeated, withNaN}) {
        double H[9];
        std::fill(H, H + 9, 7.0);
        EXPECT_FALSE(ComputeHomography4(bad, square, H));
        EXPECT_THAT(H, Each(7.0));
    }
}

TEST(FindPivotRow, FirstOfEqualMaximaWinsAndZeroColumnGivesCurrentRow) {
    // Rows are the twelve equations, and column 12 holds the right-hand side. For column 2 the
    // search starts at row 2 and takes the largest magnitude: rows 3 and 5 tie at 4, and the
    // earlier row wins. An all-zero column gives back the starting row.
    double system[12][13] = {};
    system[3][2] = -4;
    system[5][2] = 4;
    system[1][2] = 9;  // above the current row: never a candidate
    EXPECT_EQ(FindPivotRow(system, 2), 3);
    EXPECT_EQ(FindPivotRow(system, 6), 6);
}

TEST(SolveLinear12, ZeroPivotColumnFailsWithoutTouchingX) {
    double system[12][13] = {};
    for (int i = 0; i < 12; ++i) {
        system[i][i] = 1;
    }
    system[4][4] = 0;  // nothing from row 4 down in column 4; row 3 above must not be used
    system[3][4] = 1;
    double x[12];
    std::fill(x, x + 12, 3.0);
    EXPECT_FALSE(SolveLinear12(system, x));
    EXPECT_THAT(x, Each(3.0));
}

TEST(SolveLinear12, LastPivotZeroFails) {
    double system[12][13] = {};
    for (int i = 0; i < 11; ++i) {
        system[i][i] = 2;
        system[i][12] = 1;
    }
    double x[12] = {};
    // Row 11 is all zero, so elimination meets a zero pivot only at the last column.
    EXPECT_FALSE(SolveLinear12(system, x));
}

TEST(SolveLinear12, SolvesPermutedDiagonalSystem) {
    double system[12][13] = {};
    for (int i = 0; i < 12; ++i) {
        // Column i has one entry, i + 1, in row (i + 5) % 12 with right side 2(i + 1). So every
        // unknown is 2, and no diagonal entry is nonzero, which forces row swaps.
        system[(i + 5) % 12][i] = i + 1;
        system[(i + 5) % 12][12] = 2 * (i + 1);
    }
    double x[12];
    ASSERT_TRUE(SolveLinear12(system, x));
    EXPECT_THAT(x, Each(DoubleNear(2.0, 1e-15)));
}

TEST(Invert3x3, DiagonalAndSingularMatrices) {
    const double diag[9] = {2, 0, 0, 0, 4, 0, 0, 0, 8};
    double inv[9];
    ASSERT_TRUE(Invert3x3(diag, inv));
    EXPECT_THAT(inv, ElementsAre(0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double equalRows[9] = {1, 2, 3, 1, 2, 3, 4, 5, 7};
    // Its determinant, DBL_EPSILON / 4, is nonzero yet refused, so near-singular matrices fail
    // too.
    const double tiny[9] = {DBL_EPSILON / 4, 0, 0, 0, 1, 0, 0, 0, 1};
    const double withNaN[9] = {1, 0, 0, 0, nan, 0, 0, 0, 1};
    const double withInf[9] = {1, 0, 0, 0, inf, 0, 0, 0, 1};
    for (const double* bad : {equalRows, tiny, withNaN, withInf}) {
        std::fill(inv, inv + 9, 5.0);
        EXPECT_FALSE(Invert3x3(bad, inv));
        EXPECT_THAT(inv, Each(5.0));
    }
}

TEST(Invert3x3, ProductWithInverseIsIdentity) {
    const double m[9] = {0.8, -0.3, 12, 0.1, 1.7, -40, 0.0004, 0.002, 1};
    double inv[9];
    ASSERT_TRUE(Invert3x3(m, inv));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const double v =
                m[3 * r] * inv[c] + m[3 * r + 1] * inv[3 + c] + m[3 * r + 2] * inv[6 + c];
            EXPECT_NEAR(v, r == c ? 1.0 : 0.0, 1e-12);
        }
    }
}

}  // namespace
