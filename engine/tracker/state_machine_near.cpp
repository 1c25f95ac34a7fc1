// The state machine of the targets coming towards the camera: the front is followed into the
// near zone from band 22 up, the target completes (the call in which it is reported), its rear is
// followed out of the zone, and it is removed.
#include "engine/tracker/vehicle_tracker.h"

// Steps each target of direction 1 once per call, mirroring the far machine with the top as the
// moving end. The front is followed with the bottom pinned to nearLastBand. Wherever a far target
// would simply complete, the label rule chooses between Complete and Following. Leaving and
// Remainder raise the top by one band per call. A true answer means the target is not kept. A
// target that became Complete in this call goes to Following when it lies the wrong way over away
// labels; no coarse shift is applied here.
void C_VehicleTracker::StepTargetsNear() {
    targets.Pass([this](VehicleTarget& t) {
        if (t.direction != 1) {
            return false;
        }
        t.segmentCount = 1;
        if (StepTargetNear(t)) {
            return true;
        }
        if (t.state == kComplete && IsWrongWay(t) && OppositeLabelNear(t)) {
            t.state = kFollowing;
        }
        return false;
    });
}

// Complete, unless the moving runs over the target were only ever voted as going away.
void C_VehicleTracker::ApplyLabelRule(VehicleTarget& t) const {
    t.state = t.label2Seen != 0 && t.label1Seen == 0 ? kFollowing : kComplete;
}

bool C_VehicleTracker::WaitTestNear(const VehicleTarget& t) const {
    int32_t x0 = t.segments[0].left;
    int32_t x1 = t.segments[0].right;
    // The test covers the bands from quarterBand to the one just before the target's top, over the
    // span left after trimming by moving runs.
    const int32_t lastBand = t.segments[0].top - 1;
    TrimSpanByMovingRuns(x0, x1, quarterBand, lastBand);
    return WeakEdgesInAllBands(x0, x1, quarterBand, lastBand);
}

bool C_VehicleTracker::StepTargetNear(VehicleTarget& t) {
    TargetSegment& s = t.segments[0];
    switch (t.state) {
        case kEntering:
            FindSplitSpanNear(t);
            s.bottom = nearLastBand;
            if (!AdvanceFrontNear(t)) {
                return true;
            }
            // Segments are judged only once the top reaches nearFirstBand; before that the target
            // stays Entering unless it is overlong.
            if (s.top >= nearFirstBand) {
                FindSegmentsNear(t);
                // Labels are recorded on every front step, so the label rule sees each vote before
                // it decides.
                RecordLabelsNear(t);
                if (t.segmentCount > 1) {
                    if (CloseOrMergeNear(t)) {
                        ApplyLabelRule(t);
                    } else {
                        t.state = kGrowing;
                    }
                } else if (WaitTestNear(t)) {
                    t.state = kWaiting;
                    t.waitCount = 0;
                } else {
                    ApplyLabelRule(t);
                }
            }
            // Tested last, the length limit overrides a Waiting or Growing decision.
            if (OverLengthLimit(t)) {
                ApplyLabelRule(t);
            }
            return false;
        case kGrowing:
            FindSplitSpanNear(t);
            RecordLabelsNear(t);
            s.bottom = nearLastBand;
            if (!AdvanceFrontNear(t)) {
                ApplyLabelRule(t);
            } else if (s.top >= nearFirstBand) {
                FindNextSegmentNear(t);
                if (t.segmentCount == 1 || CloseOrMergeNear(t)) {
                    ApplyLabelRule(t);
                }
            }
            if (OverLengthLimit(t)) {
                ApplyLabelRule(t);
            }
            return false;
        case kWaiting:
            FindSplitSpanNear(t);
            RecordLabelsNear(t);
            // With waitCount reset on entering Waiting, the kWaitingCalls-th call ends the wait
            // through the label rule, without a segment search.
            if (++t.waitCount >= kWaitingCalls) {
                ApplyLabelRule(t);
                return false;
            }
            FindSegmentsNear(t);
            if (t.segmentCount > 1) {
                if (CloseOrMergeNear(t)) {
                    ApplyLabelRule(t);
                } else {
                    t.state = kGrowing;
                }
            }
            return false;
        case kComplete:
            if (t.splitLeft != kNoColumn) {
                // The remainder spans bands 0 to nearLastBand, and SpawnRemainder clears splitLeft
                // so it is made only once.
                SpawnRemainder(t, 0, nearLastBand);
            }
            t.state = kFollowing;
            // Once the rear has advanced past nearLastBand, the target stays only while a leave
            // step holds it.
            if (AdvanceRearNear(t)) {
                MeasureGapNear(t);
                if (s.top > nearLastBand) {
                    if (!LeaveStepNear(t)) {
                        return true;
                    }
                    t.state = kLeaving;
                }
            } else if (LeaveStepNear(t)) {
                t.state = kLeaving;
            } else if (s.top > nearFirstBand) {
                return true;
            }
            LeaveWhenOverLength(t, s.top);
            return false;
        case kFollowing:
            if (AdvanceRearNear(t)) {
                if (s.top > nearLastBand) {
                    if (!LeaveStepNear(t)) {
                        return true;
                    }
                    t.state = kLeaving;
                } else if (t.recheck != 0 && WeakEvidenceOver(t)) {
                    t.state = kEntering;
                    t.recheck = 0;
                }
            } else if (LeaveStepNear(t)) {
                t.state = kLeaving;
            } else if (s.top <= nearFirstBand) {
                // A rear stuck at or before nearFirstBand leaves from kFollowingLeaveBand.
                t.state = kLeaving;
                t.leaveBand = kFollowingLeaveBand;
            } else {
                return true;
            }
            // Applied after the state is chosen, this sends an overlong target to Leaving in any
            // case.
            LeaveWhenOverLength(t, s.top);
            return false;
        case kLeaving: {
            ++s.top;
            t.frontMissCount = 0;
            // On an empty road the leave step would hold the target in the zone for ever.
            const bool kept = t.leaveBand == 0 && !MovingRunOverSpan(s.left, s.right)
                                  ? s.top <= nearLastBand
                                  : LeaveStepNear(t) || s.top <= nearLastBand;
            // leavingCalls bounds Leaving to bandCount calls even while the leave step keeps
            // holding the target.
            return !kept || ++t.leavingCalls >= bandCount;
        }
        case kRemainder:
            ++s.top;
            // A remainder spawned at band 0 is dropped on its (nearLastBand + 1)-th call.
            return s.top > nearLastBand;
        default:
            return false;
    }
}
