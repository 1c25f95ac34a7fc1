// Regions of stopped vehicles found in one analysed frame, in projection-plane units.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaxStopBoxes = 10;

struct StopBox {
    int32_t top;
    int32_t bottom;
    int32_t left;
    int32_t right;
};

struct StopBoxList {
    int32_t count;
    StopBox boxes[kMaxStopBoxes];
};
