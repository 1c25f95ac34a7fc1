#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::InitTargetNear(VehicleTarget&, const BandRunList&, int32_t, int32_t,
                                      int32_t) {}

void C_VehicleTracker::InitTargetFar(VehicleTarget&, const BandRunList&, int32_t, int32_t,
                                     int32_t) {}
