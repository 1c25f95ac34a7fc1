// The speed estimator's buffers: knot rows, the profile being fitted, the spline samples of the
// current and the previous profile, and the two natural splines.
#pragma once

#include <cstdint>

#include "engine/tracker/cubic_spline.h"

// The box over a target in which its shift is measured, inclusive, plane coordinates.
struct ShiftBox {
    int32_t firstColumn;
    int32_t firstRow;
    int32_t lastColumn;
    int32_t lastRow;
};

struct C_ShiftEstimator {
    C_ShiftEstimator() : splineCur(2, 0.0, 0.0), splinePrev(2, 0.0, 0.0) {}
    ~C_ShiftEstimator() { Free(); }
    C_ShiftEstimator(const C_ShiftEstimator&) = delete;
    C_ShiftEstimator& operator=(const C_ShiftEstimator&) = delete;

    // Every buffer for a plane of planeHeight rows, splines of (zoneBands + 1) * rowsPerBand + 4
    // and + 6 points; false, holding nothing, when memory runs out.
    bool Allocate(int32_t planeHeight, int32_t zoneBands, int32_t rowsPerBand);
    void Free();

    double* knotRows = nullptr;  // 0, 1, 2, ...
    double* profile = nullptr;
    double* resampledCur = nullptr;
    double* resampledPrev = nullptr;
    CubicSpline splineCur;
    CubicSpline splinePrev;
};
