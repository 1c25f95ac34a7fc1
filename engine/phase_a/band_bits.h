// The thresholded change of the horizontal-edge image reduced to band rows: for each mask, one
// bit per column, set where the mask holds in any of the band's four pixel rows.
#pragma once

#include <cstdint>

#include "engine/primitives/kernels/band_bits_layout.h"

// As BandRowBitsFunction describes, in the build of the current processor class.
void BandRowBits(const int16_t* now, const int16_t* before, int32_t width,
                 uint64_t* const bits[kBandMaskCount]);
