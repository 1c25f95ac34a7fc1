// Band indices of the tracker's steps: every band they read lies in the band rows of the lists,
// masks and lean table.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>

#include "engine/phase_a/band_runs.h"
#include "engine/tracker/tracker_geometry.h"

inline void AssertBand(int32_t band) {
    assert(band >= 0 && band < kBandRowCount);
    static_cast<void>(band);
}

// The counted runs of a band that a step reads.
inline std::span<const BandRun> RunsInBand(const BandRunList& list, int32_t band) {
    AssertBand(band);
    return RunsOf(list, band);
}
