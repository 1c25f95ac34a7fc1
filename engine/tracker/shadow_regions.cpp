#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::AddShadowNear(const VehicleTarget&) {}

void C_VehicleTracker::AddShadowFar(const VehicleTarget&) {}

void C_VehicleTracker::MarkOccludedNear(VehicleTarget&) const {}

void C_VehicleTracker::MarkOccludedFar(VehicleTarget&) const {}

bool C_VehicleTracker::ShadowHitsTarget(const ShadowRegion&, const VehicleTarget&) const {
    return false;
}

void C_VehicleTracker::MoveShadowsNear() {}

void C_VehicleTracker::MoveShadowsFar() {}
