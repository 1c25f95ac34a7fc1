/*
 * Sets up the tracker from its parameters and drives one analysis call. Init builds the lane table
 * by shares, derives the band zones and class limits, and allocates the two target pools, the
 * shadow pool and the shift estimator; any failed allocation frees everything and returns false.
 * Process runs the steps in a fixed order: early targets, state steps, shadow moves, creation,
 * classification, presence, and last the suppression of narrow targets.
 */
#include "engine/tracker/vehicle_tracker.h"

#include <limits>

bool C_VehicleTracker::Init(const TrackerParams& params) {
    gridWidth = params.gridWidth;
    bandCount = params.bandCount;
    laneCount = params.laneCount;
    planeWidth = params.planeWidth;
    planeHeight = params.planeHeight;

    // Lanes by share: each takes its share of the columns from the left; the table need not reach
    // the last column. The engine passes shares of 0..100 only, but the tracker takes whatever it
    // is given: the product wraps in 32 bits instead of overflowing, and the columns, at most
    // 2^31 / 100 per lane, stay far inside the int range.
    int32_t next = 0;
    // Example: gridWidth 96 with shares 50, 25, 25 gives lanes 0..47, 48..71 and 72..95.
    for (int32_t i = 0; i < laneCount; ++i) {
        const auto product = static_cast<int32_t>(static_cast<uint32_t>(gridWidth) *
                                                  static_cast<uint32_t>(params.shares[i]));
        laneLeft[i] = next;
        laneRight[i] = next + static_cast<int32_t>(product / 100.0) - 1;
        next = laneRight[i] + 1;
    }

    // Releases what an earlier Init allocated before allocating again.
    Free();
    for (TargetList* list : {&targets, &earlyTargets}) {
        if (!list->Allocate()) {
            Free();
            return false;
        }
        // Each pool takes the fill that SetTakenNodeFill stored, so a fill set before Init still
        // applies.
        list->SetTakenNodeFill(takenNodeFill);
    }
    if (!shadows.Allocate()) {
        Free();
        return false;
    }
    shadows.SetTakenNodeFill(takenNodeFill);

    columnScale = planeWidth / gridWidth;
    rowsPerBand = planeHeight / bandCount;
    // With 24 bands the near zone is bands 18..22 (5 bands) and the far zone bands 6..10, the same
    // length.
    nearFirstBand = bandCount - 6;
    nearLastBand = bandCount - 2;
    zoneBands = nearLastBand - nearFirstBand + 1;
    farFirstBand = bandCount / 4;
    farLastBand = farFirstBand + zoneBands - 1;
    quarterBand = bandCount / 4;
    laneColumns = gridWidth / laneCount;
    narrowWidth = laneColumns / 2 - 1;

    if (!estimator.Allocate(planeHeight, zoneBands, rowsPerBand)) {
        Free();
        return false;
    }

    for (int32_t i = 0; i < laneCount; ++i) {
        laneDirection[i] = params.directions[i];
        presence[i] = 0;
        lanePresence[i] = LanePresence{};
    }
    readyCalls = 0;
    smallClassMax = zoneBands + 4;
    growthLimit = zoneBands;
    tallClassMin = 12;
    longClassMax = 25;
    shortMax = 4;
    shortMinCount = 3;
    midClassLimit = 15;
    vanClassLimit = 11;
    targets.Clear();
    earlyTargets.Clear();
    shadows.Clear();
    input = nullptr;
    return true;
}

void C_VehicleTracker::Free() {
    targets.Release();
    earlyTargets.Release();
    shadows.Release();
    estimator.Free();
}

void C_VehicleTracker::Process(const TrackerInput* in) {
    input = in;
    // The input is stored even when not ready, but no step runs and no list or table changes.
    if (input->ready == 0) {
        return;
    }
    UpdateEarlyTargets();
    StartEarlyTargets();
    StepTargetsNear();
    StepTargetsFar();
    MoveShadowsNear();
    MoveShadowsFar();
    StartTargetsNear();
    StartTargetsFar();
    ClassifyNear();
    ClassifyFar();
    UpdatePresence();
    SuppressNarrowTargets();
}

void C_VehicleTracker::CountReadyCall() {
    // Stops at the largest uint32 value so the count never wraps back to 0.
    if (readyCalls < std::numeric_limits<uint32_t>::max()) {
        ++readyCalls;
    }
}

void C_VehicleTracker::SetTakenNodeFill(TakenNodeFill fill) {
    takenNodeFill = fill;
    targets.SetTakenNodeFill(fill);
    earlyTargets.SetTakenNodeFill(fill);
    shadows.SetTakenNodeFill(fill);
}
