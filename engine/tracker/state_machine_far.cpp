#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::StepTargetsFar() {}
