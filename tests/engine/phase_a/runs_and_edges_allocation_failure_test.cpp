// Every stage's initialisation fails cleanly at each of its heap allocations in turn: it
// reports false, has released what it allocated before the failure, and can be initialised
// again; its success holds every list and mask it publishes.
#include "stage_allocation_failure.h"

#include <initializer_list>

#include "engine/phase_a/edge_run_analyser.h"
#include "engine/phase_a/hmotion_voter.h"
#include "engine/phase_a/vedge_analyser.h"

namespace {

bool HoldStorage(std::initializer_list<BandRunList> lists) {
    for (const BandRunList& list : lists) {
        if (list.count == nullptr || list.runs == nullptr) {
            return false;
        }
    }
    return true;
}

TEST(StageAllocationFailure, EdgeRunAnalyser) {
    FailEachAllocationInTurn<C_EdgeRunAnalyser>(
        [](C_EdgeRunAnalyser& stage) { return stage.Init(3 * 32, 96); },
        [](const C_EdgeRunAnalyser& stage) {
            EdgeRunLists l;
            stage.GetLists(&l);
            return HoldStorage({l.moving, l.movingPrev, l.motion, l.strong, l.strongPrev, l.posEdge,
                                l.negEdge, l.posEdgeWeak, l.negEdgeWeak});
        });
}

TEST(StageAllocationFailure, VEdgeAnalyser) {
    FailEachAllocationInTurn<C_VEdgeAnalyser>(
        [](C_VEdgeAnalyser& stage) { return stage.Init(3 * 64, 192); },
        [](const C_VEdgeAnalyser& stage) {
            return stage.VertStrong() != nullptr && stage.VertWeak() != nullptr &&
                   stage.VertMoving() != nullptr;
        });
}

TEST(StageAllocationFailure, HMotionVoter) {
    FailEachAllocationInTurn<C_HMotionVoter>(
        [](C_HMotionVoter& stage) { return stage.Init(32, 96); },
        [](const C_HMotionVoter& stage) {
            LabelledRunLists l;
            stage.GetLists(&l);
            return HoldStorage({l.moving, l.motion, l.strong});
        });
}

}  // namespace
