#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::ClassifyNear() {}

void C_VehicleTracker::ClassifyFar() {}

void C_VehicleTracker::TestTallNear(VehicleTarget&) const {}

int32_t C_VehicleTracker::ReleaseAndSubClassNear(VehicleTarget&) const {
    return 0;
}

int32_t C_VehicleTracker::ReleaseAndSubClassFar(VehicleTarget&) const {
    return 0;
}

int32_t C_VehicleTracker::SubClassNear(const VehicleTarget&) const {
    return 0;
}

int32_t C_VehicleTracker::SubClassFar(const VehicleTarget&) const {
    return 0;
}
