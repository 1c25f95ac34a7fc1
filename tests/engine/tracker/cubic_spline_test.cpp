// The cubic spline of the speed estimator: its end conditions, its interpolation and the
// extension of its end intervals.
#include "engine/tracker/cubic_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(CubicSpline, NaturalSplineThroughThreeKnots) {
    CubicSpline spline(2, 0.0, 0.0);
    ASSERT_TRUE(spline.Alloc(3));
    const double x[] = {0, 1, 2};
    const double y[] = {0, 1, 0};
    spline.Fit(x, y);
    EXPECT_DOUBLE_EQ(spline.slope[0], 1.5);
    EXPECT_DOUBLE_EQ(spline.slope[1], 0.0);
    EXPECT_DOUBLE_EQ(spline.slope[2], -1.5);
    EXPECT_DOUBLE_EQ(spline.Evaluate(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(spline.Evaluate(1.5), 0.6875);
    // At a knot the interval to its right is used: the value is the knot's own.
    EXPECT_EQ(spline.Evaluate(1.0), 1.0);
    EXPECT_EQ(spline.Evaluate(2.0), 0.0);
    // Outside the knots the end intervals go on.
    EXPECT_DOUBLE_EQ(spline.Evaluate(-1.0), -1.0);
    EXPECT_DOUBLE_EQ(spline.Evaluate(3.0), -1.0);
}

TEST(CubicSpline, GivenEndSlopesAreKept) {
    CubicSpline spline(1, 0.75, -2.0);
    ASSERT_TRUE(spline.Alloc(6));
    const double x[] = {0, 1, 2, 3, 4, 5};
    const double y[] = {3, 1, 4, 1, 5, 9};
    spline.Fit(x, y);
    EXPECT_DOUBLE_EQ(spline.slope[0], 0.75);
    EXPECT_DOUBLE_EQ(spline.slope[5], -2.0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(spline.Evaluate(x[i]), y[i], 1e-12) << i;
    }
}

// Knots 0, 1, 3, 4 with values 0, 1, 3, 2 and end slopes 2 and 1. The unequal intervals weigh
// the neighbours of the inner knots unequally: (2/3)*2 + 2*s1 + (1/3)*s2 = 3 and
// (1/3)*s1 + 2*s2 + (2/3)*1 = -1, so s1 = 1 and s2 = -1. Within an interval of width d the value
// at its middle is the mean of its ends plus d*(slope at start - slope at end)/8.
TEST(CubicSpline, GivenEndSlopesOnUnequalKnots) {
    CubicSpline spline(1, 2.0, 1.0);
    ASSERT_TRUE(spline.Alloc(4));
    const double x[] = {0, 1, 3, 4};
    const double y[] = {0, 1, 3, 2};
    spline.Fit(x, y);
    const double slopes[] = {2, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(spline.slope[i], slopes[i], 1e-12) << i;
    }
    struct Case {
        double t;
        double value;
    };
    const Case cases[] = {
        {0.5, 0.625},  // 0.5 + (2 - 1)/8
        {2.0, 2.5},    // 2 + 2*(1 + 1)/8
        {3.5, 2.25},   // 2.5 + (-1 - 1)/8
        {-1.0, -5.0},  // 2u - 2u^2 + u^3 of the first interval, u = -1
        {5.0, 9.0},    // 3 - u - 2u^2 + 2u^3 of the last interval, u = 2
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(spline.Evaluate(c.t), c.value, 1e-12) << c.t;
    }
}

// A natural spline reproduces a straight line exactly, on unequal knots too, and is smooth: the
// slope from either side of an inner knot agrees.
TEST(CubicSpline, NaturalSplineOfALineIsTheLine) {
    CubicSpline spline(2, 0.0, 0.0);
    ASSERT_TRUE(spline.Alloc(5));
    const double x[] = {0, 0.5, 2, 3, 7};
    std::vector<double> y;
    for (double v : x) {
        y.push_back(2.0 * v - 1.0);
    }
    spline.Fit(x, y.data());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(spline.slope[i], 2.0, 1e-12) << i;
    }
    for (double t = -1.0; t < 8.0; t += 0.37) {
        EXPECT_NEAR(spline.Evaluate(t), 2.0 * t - 1.0, 1e-12) << t;
    }
}

TEST(CubicSpline, IsSmoothAcrossItsKnots) {
    CubicSpline spline(2, 0.0, 0.0);
    ASSERT_TRUE(spline.Alloc(52));
    std::vector<double> x(52);
    std::vector<double> y(52);
    for (int i = 0; i < 52; ++i) {
        x[i] = i;
        y[i] = 300.0 + 200.0 * std::sin(i / 4.0);
    }
    spline.Fit(x.data(), y.data());
    const double e = 1e-6;
    for (int i = 1; i < 51; ++i) {
        const double left = (spline.Evaluate(i) - spline.Evaluate(i - e)) / e;
        const double right = (spline.Evaluate(i + e) - spline.Evaluate(i)) / e;
        EXPECT_NEAR(left, spline.slope[i], 1e-3) << i;
        EXPECT_NEAR(right, spline.slope[i], 1e-3) << i;
    }
    // Between the knots it follows the smooth curve it samples.
    for (double t = 5.0; t < 45.0; t += 0.1) {
        EXPECT_NEAR(spline.Evaluate(t), 300.0 + 200.0 * std::sin(t / 4.0), 0.2) << t;
    }
}

TEST(CubicSpline, AllocReplacesItsBuffersAndFreeMayRepeat) {
    CubicSpline spline(2, 0.0, 0.0);
    ASSERT_TRUE(spline.Alloc(4));
    ASSERT_TRUE(spline.Alloc(54));
    EXPECT_EQ(spline.pointCount, 54);
    EXPECT_EQ(spline.x, nullptr);
    spline.Free();
    spline.Free();
    EXPECT_EQ(spline.slope, nullptr);
    EXPECT_EQ(spline.sweepR, nullptr);
}

}  // namespace
