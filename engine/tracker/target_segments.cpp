#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::FindSplitSpanNear(VehicleTarget&) const {}

void C_VehicleTracker::FindSplitSpanFar(VehicleTarget&) const {}

void C_VehicleTracker::RecordLabelsNear(VehicleTarget&) const {}

void C_VehicleTracker::FindSegmentsNear(VehicleTarget&) const {}

void C_VehicleTracker::FindSegmentsFar(VehicleTarget&) const {}

void C_VehicleTracker::FindNextSegmentNear(VehicleTarget&) const {}

void C_VehicleTracker::FindNextSegmentFar(VehicleTarget&) const {}

bool C_VehicleTracker::CloseOrMergeNear(VehicleTarget&) const {
    return false;
}

bool C_VehicleTracker::CloseOrMergeFar(VehicleTarget&) const {
    return false;
}

void C_VehicleTracker::TrimSpanByMovingRuns(int32_t&, int32_t&, int32_t, int32_t) const {}

bool C_VehicleTracker::WeakEdgesInAllBands(int32_t, int32_t, int32_t, int32_t) const {
    return false;
}

bool C_VehicleTracker::TestWaitFar(const VehicleTarget&) const {
    return false;
}

void C_VehicleTracker::ExtendSpanNear(VehicleTarget&) const {}

void C_VehicleTracker::ExtendSpanFar(VehicleTarget&) const {}
