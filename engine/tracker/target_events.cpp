#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::GetEvents(VehicleEventList&) const {}

void C_VehicleTracker::GetStopPresence(LanePresence[]) {}

void C_VehicleTracker::UpdatePresence() {}

bool C_VehicleTracker::IsWrongWay(const VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::IsNearLaneCentre(const VehicleTarget&) const {
    return false;
}
