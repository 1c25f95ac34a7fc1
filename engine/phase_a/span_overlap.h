// How much two inclusive spans of columns or bands share.
#pragma once

#include <algorithm>
#include <cstdint>

// Columns (or bands) shared by [s0, e0] and [s1, e1]; zero or negative values measure the gap.
constexpr int32_t Overlap(int32_t s0, int32_t e0, int32_t s1, int32_t e1) {
    return std::min(e0, e1) - std::max(s0, s1) + 1;
}
