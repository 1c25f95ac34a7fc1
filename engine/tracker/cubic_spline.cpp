/*
 * Fits and evaluates an interpolating cubic spline whose unknowns are the knot slopes. Alloc sizes
 * the reusable buffers once, and Fit borrows the knot arrays and builds one tridiagonal row per
 * knot. Solve then turns those rows into slopes, and Evaluate reads the borrowed knots and solved
 * slopes on each query. Calls must come in that order, and the knots must outlive the queries.
 */
#include "engine/tracker/cubic_spline.h"

#include <algorithm>
#include <new>

// The three sweep arrays get n + 1 entries because the forward sweep writes index i + 1 for every
// i up to n - 1; on any failure every buffer is released again.
bool CubicSpline::Alloc(int32_t n) {
    Free();
    pointCount = n;
    x = nullptr;
    y = nullptr;
    for (double** array : {&slope, &diagonal, &upper, &lower, &rhs, &backU, &backV}) {
        *array = new (std::nothrow) double[n];
        if (*array == nullptr) {
            Free();
            return false;
        }
    }
    for (double** array : {&sweepP, &sweepQ, &sweepR}) {
        *array = new (std::nothrow) double[n + 1];
        if (*array == nullptr) {
            Free();
            return false;
        }
    }
    return true;
}

void CubicSpline::Free() {
    for (double** array :
         {&slope, &diagonal, &upper, &lower, &rhs, &sweepP, &sweepQ, &sweepR, &backU, &backV}) {
        delete[] * array;
        *array = nullptr;
    }
}

// Needs at least two knots with strictly increasing knotX, since each interval width h divides.
void CubicSpline::Fit(const double* knotX, const double* knotY) {
    x = knotX;
    y = knotY;
    const int32_t n = pointCount;
    const auto h = [this](int32_t i) { return x[i + 1] - x[i]; };

    diagonal[0] = 2.0;
    diagonal[n - 1] = 2.0;
    // Type 1 reduces the end rows to slope = given value; the other type makes them impose the
    // given end second derivatives.
    if (boundaryType == 1) {
        upper[0] = 0.0;
        lower[0] = 0.0;
        rhs[0] = 2.0 * startCondition;
        upper[n - 1] = 0.0;
        lower[n - 1] = 0.0;
        rhs[n - 1] = 2.0 * endCondition;
    } else {
        upper[0] = 1.0;
        lower[0] = 0.0;
        rhs[0] = (y[1] - y[0]) * 3.0 / h(0) - h(0) * 0.5 * startCondition;
        upper[n - 1] = 0.0;
        lower[n - 1] = 1.0;
        rhs[n - 1] = (y[n - 1] - y[n - 2]) * 3.0 / h(n - 2) + h(n - 2) * 0.5 * endCondition;
    }
    // Equal spacing gives mu = 0.5, so each interior row is 0.5*m[i-1] + 2*m[i] + 0.5*m[i+1].
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double mu = h(i - 1) / (h(i - 1) + h(i));
        lower[i] = 1.0 - mu;
        diagonal[i] = 2.0;
        upper[i] = mu;
        rhs[i] = 3.0 * ((y[i] - y[i - 1]) * (1.0 - mu) / h(i - 1) + (y[i + 1] - y[i]) * mu / h(i));
    }
    Solve();
}

// Sweep for a tridiagonal system whose corner coefficients (lower[0], upper[n-1]) close it into
// a cycle: the unknowns are first expressed through the last one, which is solved for at the end.
void CubicSpline::Solve() {
    const int32_t n = pointCount;
    sweepP[0] = 0.0;
    sweepQ[0] = 0.0;
    sweepR[0] = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        const double g = 1.0 / (lower[i] * sweepQ[i] + diagonal[i]);
        sweepQ[i + 1] = -(g * upper[i]);
        sweepP[i + 1] = (rhs[i] - lower[i] * sweepP[i]) * g;
        sweepR[i + 1] = -(lower[i] * sweepR[i] * g);
    }
    backU[n - 1] = 1.0;
    backV[n - 1] = 0.0;
    for (int32_t i = n - 2; i >= 0; --i) {
        backU[i] = sweepQ[i + 1] * backU[i + 1] + sweepR[i + 1];
        backV[i] = sweepQ[i + 1] * backV[i + 1] + sweepP[i + 1];
    }
    // The last slope comes from the closing row once every other slope is written as backU * last
    // + backV.
    slope[n - 1] = (rhs[n - 1] - upper[n - 1] * backV[0] - lower[n - 1] * backV[n - 2]) /
                   (upper[n - 1] * backU[0] + diagonal[n - 1] + lower[n - 1] * backU[n - 2]);
    for (int32_t i = 0; i <= n - 2; ++i) {
        slope[i] = slope[n - 1] * backU[i] + backV[i];
    }
}

double CubicSpline::Evaluate(double t) const {
    // The interval whose right knot is the first one beyond t; before the second knot the first
    // interval and from the last knot on the last one, both extended.
    const double* beyond = std::upper_bound(x + 1, x + pointCount, t);
    // With knots 0,1,2,3: t = 1.5 or t = 1 gives k = 1, t = -1 gives k = 0, and t = 5 gives k = 2.
    const int32_t k = beyond == x + pointCount ? pointCount - 2 : int32_t(beyond - x) - 1;
    const double d = x[k + 1] - x[k];
    const double u = t - x[k];
    const double s = u / d;
    const double c = (y[k + 1] - y[k]) / d;
    // The Hermite cubic written in u; at s = 1 it returns y[k+1].
    const double e = (slope[k] - 2.0 * c) + slope[k + 1];
    return ((((c - e) - slope[k]) + e * s) * s + slope[k]) * u + y[k];
}
