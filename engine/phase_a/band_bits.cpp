/*
 * Runs the band-row reduction in the primitive build of the processor class selected when the
 * library loads.
 */
#include "engine/phase_a/band_bits.h"

#include "engine/primitives/processor_dispatch.h"

void BandRowBits(const int16_t* now, const int16_t* before, int32_t width,
                 uint64_t* const bits[kBandMaskCount]) {
    PrimitiveBuildOfClass(CurrentProcessorClass()).bandRowBits(now, before, width, bits);
}
