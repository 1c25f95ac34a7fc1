#include "engine/tracker/shift_estimator.h"

bool C_ShiftEstimator::Allocate(int32_t, int32_t, int32_t) {
    return true;
}

void C_ShiftEstimator::Free() {}
