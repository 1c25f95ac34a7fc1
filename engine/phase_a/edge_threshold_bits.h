// Strong edges of one row of an edge image as column bits.
#pragma once

#include <cstdint>

// Sets bit x of atLeast where row[x] >= threshold and of atMost where row[x] <= -threshold, for
// the width columns of the row; every other bit of their words is cleared. threshold > 0.
void ThresholdEdgeRow(const int16_t* row, int32_t width, int16_t threshold, uint64_t* atLeast,
                      uint64_t* atMost);
