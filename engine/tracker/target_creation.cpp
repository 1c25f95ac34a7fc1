#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::StartTargetsNear() {}

void C_VehicleTracker::StartTargetsFar() {}

void C_VehicleTracker::CreateTargetNear(int32_t, int32_t, int32_t, bool) {}

void C_VehicleTracker::CreateTargetFar(int32_t, int32_t, int32_t, bool, bool) {}

void C_VehicleTracker::WidenByMotion(int32_t&, int32_t&, int32_t) const {}

bool C_VehicleTracker::CoveredNear(int32_t, int32_t) const {
    return false;
}

bool C_VehicleTracker::CoveredFar(int32_t, int32_t) const {
    return false;
}

bool C_VehicleTracker::BackwardMotionNear(int32_t, int32_t, int32_t) const {
    return false;
}

bool C_VehicleTracker::LightPairOverNear(const VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::WeakEvidenceOver(const VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::OppositeLabelNear(const VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::OppositeLabelFar(const VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::EarlyCovers(int32_t, int32_t) const {
    return false;
}

bool C_VehicleTracker::ChainReachesLaneNear(const VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::ChainReachesLaneFar(const VehicleTarget&) const {
    return false;
}
