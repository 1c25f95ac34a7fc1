// How the current run calibrates: by the camera's own values or by reference points.
#pragma once

#include <cstdint>

inline constexpr int32_t kCameraParameterMode = 0;
inline constexpr int32_t kReferencePointMode = 1;

extern int32_t g_calibrationMode;
