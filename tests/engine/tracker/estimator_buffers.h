// Whether the speed estimator holds every buffer of its allocation: the arrays it and its two
// splines keep as public state. The vehicle tracker's last allocations are these.
#pragma once

#include <initializer_list>

#include "engine/tracker/shift_estimator.h"

inline bool HoldsBuffers(const CubicSpline& spline) {
    for (const double* array :
         {spline.slope, spline.diagonal, spline.upper, spline.lower, spline.rhs, spline.sweepP,
          spline.sweepQ, spline.sweepR, spline.backU, spline.backV}) {
        if (array == nullptr) {
            return false;
        }
    }
    return true;
}

inline bool HoldsBuffers(const C_ShiftEstimator& estimator) {
    for (const double* array :
         {estimator.knotRows, estimator.profile, estimator.resampledCur, estimator.resampledPrev}) {
        if (array == nullptr) {
            return false;
        }
    }
    return HoldsBuffers(estimator.splineCur) && HoldsBuffers(estimator.splinePrev);
}
