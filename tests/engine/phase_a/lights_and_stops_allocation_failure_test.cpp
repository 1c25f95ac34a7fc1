// Both stages' initialisations fail cleanly at each of their heap allocations in turn: they
// report false, keep nothing of what they allocated, and can be initialised again; their
// success holds every buffer, and Free returns everything.
#include "stage_allocation_failure.h"

#include "engine/phase_a/headlight_tracker.h"
#include "engine/phase_a/stop_detector.h"

namespace {

TEST(StageAllocationFailure, HeadlightTracker) {
    FailEachAllocationInTurn<C_HeadlightTracker>(
        [](C_HeadlightTracker& stage) { return stage.Init(3 * 32, 96); },
        [](const C_HeadlightTracker& stage) { return stage.HoldsBuffers(); }, 3);
}

TEST(StageAllocationFailure, StopDetector) {
    FailEachAllocationInTurn<C_StopDetector>(
        [](C_StopDetector& stage) { return stage.Init(3 * 32, 96); },
        [](const C_StopDetector& stage) {
            return stage.Candidates().capacity() > 0 && stage.Regions().capacity() > 0;
        },
        3);
}

}  // namespace
