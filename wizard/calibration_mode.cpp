/*
 * Holds the current run's calibration mode; it starts in camera-parameter mode.
 */
#include "wizard/calibration_mode.h"

int32_t g_calibrationMode = kCameraParameterMode;
