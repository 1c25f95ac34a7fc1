#include "engine/tracker/vehicle_tracker.h"

int32_t C_VehicleTracker::MeasureSpeedNear(VehicleTarget&) {
    return 0;
}

int32_t C_VehicleTracker::MeasureSpeedFar(VehicleTarget&) {
    return 0;
}

int32_t C_VehicleTracker::CoarseShiftFar(const VehicleTarget&) const {
    return 0;
}

bool C_VehicleTracker::FindPrevMovingAbove(int32_t, int32_t, int32_t, int32_t&) const {
    return false;
}

bool C_VehicleTracker::FindPrevMovingBelow(int32_t, int32_t, int32_t, int32_t&) const {
    return false;
}

int32_t C_VehicleTracker::FindRowShiftSad(const uint16_t*, const uint16_t*, const ShiftBox&,
                                          int32_t, int32_t) const {
    return 0;
}

double C_VehicleTracker::EstimateSubRowShift(const uint16_t*, const uint16_t*, const ShiftBox&,
                                             int32_t, int32_t, int32_t) {
    return 0.0;
}

double C_VehicleTracker::BestTenthShift(const double*, const double*, int32_t) const {
    return 0.0;
}

void C_VehicleTracker::RowProfiles(const uint16_t*, double*, const ShiftBox&, int32_t) const {}
