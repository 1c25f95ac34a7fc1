// Confirmed headlight pairs of one analysed frame, as the vehicle tracker reads them.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaxLightPositions = 20;

struct LightPosition {
    int32_t x0;   // projection-plane column of the left lamp
    int32_t x1;   // projection-plane column of the right lamp
    int32_t row;  // projection-plane row
    float speed;  // projection-plane rows per input frame
};

struct LightPositions {
    int32_t count;
    LightPosition entries[kMaxLightPositions];
};
