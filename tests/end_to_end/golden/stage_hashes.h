// Hashes of every stage's output of one analysed frame. Only values the stages define go in:
// never pointers, padding, storage past a list's count or an image's rows, or capacities, so a
// hash is the same in every build type and on every processor class.
#pragma once

#include <array>
#include <cstdint>

#include "engine/engine.h"

namespace golden {

enum StageIndex : int {
    kFramePreparation,  // plane image, gradient magnitude, half-grid edge images, background
    kHeadlights,        // light positions
    kEdgeRuns,          // every current run list, labels included
    kMotionVoting,      // the detector-labelled run lists
    kVerticalEdges,     // the three band masks
    kStopDetector,      // stop boxes
    kVehicleTracker,    // targets, early targets, shadows, presence, events
    kLaneRecords,       // the records both calls of the cycle return
    kStageCount
};

inline constexpr std::array<const char*, kStageCount> kStageNames = {
    "FramePreparation", "Headlights",   "EdgeRuns",       "MotionVoting",
    "VerticalEdges",    "StopDetector", "VehicleTracker", "LaneRecords"};

using StageHashes = std::array<uint64_t, kStageCount>;

// Adds the hash of one more analysed frame to a stage's chain.
uint64_t Chain(uint64_t chain, uint64_t frameHash);

// The phase A stages, read after the analysing call.
void HashPhaseA(const C_Engine& engine, StageHashes& out);
// The tracker after the reporting call, and the records of both calls.
void HashPhaseB(const C_Engine& engine, const ORVEX_LaneResult analysing[6],
                const ORVEX_LaneResult reporting[6], StageHashes& out);

}  // namespace golden
