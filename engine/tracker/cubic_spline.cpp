#include "engine/tracker/cubic_spline.h"

bool CubicSpline::Alloc(int32_t) {
    return true;
}

void CubicSpline::Free() {}

void CubicSpline::Fit(const double*, const double*) {}

void CubicSpline::Solve() {}

double CubicSpline::Evaluate(double) const {
    return 0.0;
}
