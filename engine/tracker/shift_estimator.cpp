/*
 * Allocate sizes the estimator's buffers for a plane of planeHeight rows, and Free releases them.
 * Allocate frees first, so calling it again does not leak, and any failed allocation leaves
 * nothing held.
 */
#include "engine/tracker/shift_estimator.h"

#include <algorithm>
#include <new>

bool C_ShiftEstimator::Allocate(int32_t planeHeight, int32_t zoneBands, int32_t rowsPerBand) {
    Free();
    knotRows = new (std::nothrow) double[planeHeight];
    profile = new (std::nothrow) double[planeHeight];
    resampledCur = new (std::nothrow) double[10 * planeHeight];
    resampledPrev = new (std::nothrow) double[10 * planeHeight];
    // For example, 4 zone bands of 8 rows give 40 rows, so the splines get 44 and 46.
    const int32_t rows = (zoneBands + 1) * rowsPerBand;
    if (knotRows == nullptr || profile == nullptr || resampledCur == nullptr ||
        resampledPrev == nullptr || !splineCur.Alloc(rows + 4) || !splinePrev.Alloc(rows + 6)) {
        Free();
        return false;
    }
    for (int32_t i = 0; i < planeHeight; ++i) {
        knotRows[i] = i;
    }
    // The first fits read knots beyond their fresh rows too: zeros rather than leftovers.
    std::fill_n(profile, planeHeight, 0.0);
    return true;
}

void C_ShiftEstimator::Free() {
    // delete[] on null does nothing, so Free also works after a partial Allocate.
    for (double** array : {&knotRows, &profile, &resampledCur, &resampledPrev}) {
        delete[] * array;
        *array = nullptr;
    }
    splineCur.Free();
    splinePrev.Free();
}
