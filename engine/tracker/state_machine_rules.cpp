// Rules both state machines share: the length limit, the remainder of a split target and the
// test that keeps a leaving target only while something moves over its columns.
#include "engine/tracker/vehicle_tracker.h"

bool C_VehicleTracker::OverLengthLimit(const VehicleTarget& t) const {
    return t.segments[0].length > 3 * bandCount;
}

// An overlong target leaves from its moving end, or from band 6 when that end is off the road.
void C_VehicleTracker::LeaveWhenOverLength(VehicleTarget& t, int32_t movingEnd) const {
    if (!OverLengthLimit(t)) {
        return;
    }
    t.leaveBand = movingEnd >= 0 && movingEnd <= bandCount - 1 ? movingEnd : bandCount / 4;
    t.state = kLeaving;
}

// The part of a completed target over a lane of the other direction lives on as a Remainder
// over bands top..bottom, so that no new target starts under it; without a free node it is lost.
void C_VehicleTracker::SpawnRemainder(VehicleTarget& t, int32_t top, int32_t bottom) {
    VehicleTarget* node = targets.Append();
    if (node != nullptr) {
        VehicleTarget& r = *node;
        InitTargetFields(r, t.direction, t.splitLeft, t.splitRight);
        r.mode = 3;
        r.state = kRemainder;
        r.shift = t.shift;
        TargetSegment& s = r.segments[0];
        s.top = top;
        s.bottom = bottom;
        s.left = s.bottomLeft = s.topLeft = t.splitLeft;
        s.right = s.bottomRight = s.topRight = t.splitRight;
        s.length = s.lengthAtCreation = bottom - top + 1;
        s.lengthExact = s.length;
    }
    t.splitLeft = kNoColumn;
}

bool C_VehicleTracker::MovingRunOverSpan(int32_t x0, int32_t x1) const {
    for (int32_t b = farFirstBand; b <= nearLastBand; ++b) {
        for (const BandRun& run : RunsOf(input->moving, b)) {
            if (Overlap(run, x0, x1) > 0) {
                return true;
            }
        }
    }
    return false;
}
