// The state machine of the targets going away from the camera, the mirror of the near one: the
// front is followed into the far zone from band 6 down, and the moving end is the bottom.
#include <cmath>

#include "engine/tracker/vehicle_tracker.h"

// Steps each target of direction 0 once per call. Entering, Growing and Waiting follow the front
// from farFirstBand. Complete spawns any remainder and turns to Following, and Following walks the
// rear. Leaving and Remainder lower the bottom by one band per call until it is out of the zone. A
// true answer from the step means the target is not kept, and segmentCount is reset to 1 before
// each step. A target that became Complete in this call goes to Following when it lies the wrong
// way over towards labels; otherwise its shift is checked against the coarse one.
void C_VehicleTracker::StepTargetsFar() {
    targets.Pass([this](VehicleTarget& t) {
        if (t.direction != 0) {
            return false;
        }
        t.segmentCount = 1;
        if (StepTargetFar(t)) {
            return true;
        }
        if (t.state == kComplete && IsWrongWay(t) && OppositeLabelFar(t)) {
            t.state = kFollowing;
        }
        if (t.state == kComplete) {
            AdoptCoarseShiftFar(t, CoarseShiftFar(t));
        }
        return false;
    });
}

// A measured shift above the coarse one by whole rows keeps only its fraction on top of the
// coarse shift, unless the two differ by 40 % or more.
void C_VehicleTracker::AdoptCoarseShiftFar(VehicleTarget& t, int32_t coarse) const {
    const float s = t.shift;
    // The negated test also returns on a NaN shift.
    if (!(s > float(coarse))) {
        return;
    }
    // For a shift of 7.3 and a coarse shift of 5 the ratio is |5 - 7| / 7.3, about 0.27, so the
    // shift becomes 5.3 and the speed 2.65; with a coarse shift of 3 the ratio is about 0.55 and
    // the measured shift stays.
    const float ratio = std::fabs(float(coarse) - std::trunc(s)) / s;
    if (double(ratio) < 0.4) {
        t.shift = float(double(s - std::trunc(s)) + double(coarse));
        t.speed = double(t.shift) * 0.5;
    }
}

bool C_VehicleTracker::StepTargetFar(VehicleTarget& t) {
    TargetSegment& s = t.segments[0];
    switch (t.state) {
        case kEntering:
            FindSplitSpanFar(t);
            // A vehicle followed by the early list comes towards the camera.
            if (EarlyCovers(s.left, s.right)) {
                return true;
            }
            // The top is pinned to the zone's first band before each front advance; a front that
            // cannot advance ends the target.
            s.top = farFirstBand;
            if (!AdvanceFrontFar(t)) {
                return true;
            }
            // Segments are judged only once the bottom is at or before farLastBand; until then the
            // target stays Entering.
            if (s.bottom <= farLastBand) {
                FindSegmentsFar(t);
                if (t.segmentCount > 1) {
                    t.state = CloseOrMergeFar(t) ? kComplete : kGrowing;
                } else if (TestWaitFar(t)) {
                    t.state = kWaiting;
                    t.waitCount = 0;
                } else {
                    t.state = kComplete;
                }
            }
            // Tested last, the length limit overrides a Waiting or Growing decision.
            if (OverLengthLimit(t)) {
                t.state = kComplete;
            }
            return false;
        case kGrowing:
            FindSplitSpanFar(t);
            s.top = farFirstBand;
            if (!AdvanceFrontFar(t)) {
                t.state = kComplete;
            } else if (s.bottom <= farLastBand) {
                FindNextSegmentFar(t);
                if (t.segmentCount == 1 || CloseOrMergeFar(t)) {
                    t.state = kComplete;
                }
            }
            if (OverLengthLimit(t)) {
                t.state = kComplete;
            }
            return false;
        case kWaiting:
            FindSplitSpanFar(t);
            // waitCount is 0 on entering Waiting, so the kWaitingCalls-th Waiting call completes
            // the target without a segment search.
            if (++t.waitCount >= kWaitingCalls) {
                t.state = kComplete;
                return false;
            }
            FindSegmentsFar(t);
            if (t.segmentCount > 1) {
                t.state = CloseOrMergeFar(t) ? kComplete : kGrowing;
            }
            return false;
        case kComplete:
            // SpawnRemainder clears splitLeft, so the remainder is made only once.
            if (t.splitLeft != kNoColumn) {
                SpawnRemainder(t, farFirstBand, nearLastBand);
            }
            t.state = kFollowing;
            // Once the rear has advanced past farFirstBand, the target stays only while a leave
            // step holds it.
            if (AdvanceRearFar(t)) {
                MeasureGapFar(t);
                if (s.bottom < farFirstBand) {
                    if (!LeaveStepFar(t)) {
                        return true;
                    }
                    t.state = kLeaving;
                }
            } else if (LeaveStepFar(t)) {
                t.state = kLeaving;
            } else if (s.bottom < farLastBand) {
                return true;
            }
            LeaveWhenOverLength(t, s.bottom);
            return false;
        case kFollowing:
            if (AdvanceRearFar(t)) {
                if (s.bottom < farFirstBand) {
                    if (!LeaveStepFar(t)) {
                        return true;
                    }
                    t.state = kLeaving;
                }
            } else if (LeaveStepFar(t)) {
                t.state = kLeaving;
            } else if (s.bottom >= farLastBand) {
                // A rear stuck at farLastBand or beyond leaves from kFollowingLeaveBand.
                t.state = kLeaving;
                t.leaveBand = kFollowingLeaveBand;
            } else {
                return true;
            }
            LeaveWhenOverLength(t, s.bottom);
            return false;
        case kLeaving: {
            --s.bottom;
            t.frontMissCount = 0;
            // On an empty road the leave step would hold the target in the zone for ever.
            const bool kept = t.leaveBand == 0 && !MovingRunOverSpan(s.left, s.right)
                                  ? s.bottom >= farFirstBand
                                  : LeaveStepFar(t) || s.bottom >= farFirstBand;
            // leavingCalls bounds Leaving to bandCount calls even while the leave step keeps
            // holding the target.
            return !kept || ++t.leavingCalls >= bandCount;
        }
        case kRemainder:
            --s.bottom;
            // A remainder spawned at nearLastBand is dropped on its (nearLastBand - farFirstBand +
            // 1)-th call.
            return s.bottom < farFirstBand;
        default:
            return false;
    }
}
