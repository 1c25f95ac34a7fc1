// Every stage's initialisation fails cleanly at each of its heap allocations in turn: it
// reports false, has released what it allocated before the failure, and can be initialised
// again.
#include "stage_allocation_failure.h"

#include "engine/phase_a/edge_run_analyser.h"
#include "engine/phase_a/hmotion_voter.h"
#include "engine/phase_a/vedge_analyser.h"

namespace {

TEST(StageAllocationFailure, EdgeRunAnalyser) {
    FailEachAllocationInTurn<C_EdgeRunAnalyser>(
        [](C_EdgeRunAnalyser& stage) { return stage.Init(3 * 32, 96); });
}

TEST(StageAllocationFailure, VEdgeAnalyser) {
    FailEachAllocationInTurn<C_VEdgeAnalyser>(
        [](C_VEdgeAnalyser& stage) { return stage.Init(3 * 64, 192); });
}

TEST(StageAllocationFailure, HMotionVoter) {
    FailEachAllocationInTurn<C_HMotionVoter>(
        [](C_HMotionVoter& stage) { return stage.Init(32, 96); });
}

}  // namespace
