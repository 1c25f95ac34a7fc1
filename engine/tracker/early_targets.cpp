#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::UpdateEarlyTargets() {}

void C_VehicleTracker::StartEarlyTargets() {}

void C_VehicleTracker::CreateEarlyTarget(int32_t, int32_t, int32_t) {}

bool C_VehicleTracker::FollowEarlyTarget(VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::EarlyCoverAndWiden(int32_t, int32_t) {
    return false;
}

void C_VehicleTracker::SuppressNarrowTargets() {}
