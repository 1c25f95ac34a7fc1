#include "engine/tracker/vehicle_tracker.h"

int32_t C_VehicleTracker::FirstBandBelow(const BandRunList&, int32_t, int32_t, int32_t) const {
    return 0;
}

int32_t C_VehicleTracker::FirstBandAbove(const BandRunList&, int32_t, int32_t, int32_t) const {
    return 0;
}

bool C_VehicleTracker::IsStanding(int32_t, int32_t, int32_t, int32_t) const {
    return false;
}

bool C_VehicleTracker::AdvanceFrontNear(VehicleTarget&) {
    return false;
}

bool C_VehicleTracker::AdvanceFrontFar(VehicleTarget&) {
    return false;
}

bool C_VehicleTracker::AdvanceRearNear(VehicleTarget&) {
    return false;
}

bool C_VehicleTracker::AdvanceRearFar(VehicleTarget&) {
    return false;
}

bool C_VehicleTracker::MeasureGapNear(VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::MeasureGapFar(VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::LeaveStepNear(VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::LeaveStepFar(VehicleTarget&) const {
    return false;
}
