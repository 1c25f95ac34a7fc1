// A cubic spline in slope form (the unknowns are the first derivatives at the knots), with the
// buffers of its linear system allocated once and reused by every fit.
#pragma once

#include <cstdint>

class CubicSpline {
public:
    // boundaryType 1: the end slopes are given; 2: the end second derivatives are given.
    CubicSpline(int32_t boundaryType, double startCondition, double endCondition)
        : boundaryType(boundaryType), startCondition(startCondition), endCondition(endCondition) {}
    ~CubicSpline() { Free(); }
    CubicSpline(const CubicSpline&) = delete;
    CubicSpline& operator=(const CubicSpline&) = delete;

    // Buffers for n knots; false, holding nothing, when memory runs out.
    bool Alloc(int32_t n);
    void Free();
    // Fits the spline through the pointCount knots (x[i], y[i]); both arrays are borrowed and
    // must stay unchanged until the last Evaluate.
    void Fit(const double* x, const double* y);
    void Solve();
    double Evaluate(double t) const;

    int32_t pointCount = 0;
    int32_t boundaryType;
    double startCondition;
    double endCondition;
    double* slope = nullptr;
    double* diagonal = nullptr;
    double* upper = nullptr;
    double* lower = nullptr;
    double* rhs = nullptr;
    double* sweepP = nullptr;
    double* sweepQ = nullptr;
    double* sweepR = nullptr;
    double* backU = nullptr;
    double* backV = nullptr;
    const double* x = nullptr;
    const double* y = nullptr;
};
