#include "engine/tracker/vehicle_tracker.h"

namespace {

// Calls after the start in which targets are tracked but not yet reported: their state is not
// trusted until the tracker has seen this many.
constexpr uint32_t kSilentReadyCalls = 7;

// Columns a span must share with a lane to count as lying over it, in the wrong-way test.
constexpr int32_t kLaneOverlapMin = 5;

// Columns a wrong-way target's centre may stray from its lane's centre towards a lane of the
// other direction and still be reported.
constexpr int32_t kCentreTolerance = 4;

// Evidence runs a wrong-way target needs before it is reported.
constexpr int32_t kWrongWayEvidenceMin = 2;

}  // namespace

void C_VehicleTracker::GetEvents(VehicleEventList& list) const {
    list.count = 0;
    if (readyCalls <= kSilentReadyCalls) {
        return;
    }
    for (const VehicleTarget& t : targets) {
        if (list.count == kMaxEvents) {
            return;
        }
        if (t.state != kComplete) {
            continue;
        }
        // Filled aside: a refused entry never touches the list.
        VehicleEvent event = MakeEvent(t);
        if (IsWrongWay(t)) {
            if (!IsNearLaneCentre(t) || t.segments[0].edgeEvidence < kWrongWayEvidenceMin ||
                t.occluded != 0 || t.confirmed != 1) {
                continue;
            }
            event.speed = -event.speed;
        }
        list.entries[list.count++] = event;
    }
}

VehicleEvent C_VehicleTracker::MakeEvent(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    VehicleEvent event;
    event.left = s.left * columnScale;
    event.right = s.right * columnScale;
    event.topRow = s.top * rowsPerBand;
    event.bottomRow = (s.bottom + 1) * rowsPerBand - 1;
    event.speed = static_cast<float>(t.speed);
    event.length = s.length * rowsPerBand;
    event.lengthAtCreation = s.lengthAtCreation;
    event.vehicleClass = t.vehicleClass;
    event.lane = t.direction == 1 ? t.shareLane : ShareLaneOver(s.bottomLeft, s.bottomRight);
    return event;
}

int32_t C_VehicleTracker::ShareLaneOver(int32_t start, int32_t end) const {
    int32_t lane = 0;
    int32_t best = 0;
    for (int32_t i = 0; i < laneCount; ++i) {
        const int32_t shared = Overlap(laneLeft[i], laneRight[i], start, end);
        if (shared > best) {
            best = shared;
            lane = i;
        }
    }
    return lane;
}

bool C_VehicleTracker::IsWrongWay(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    bool towards = false;
    bool away = false;
    for (int32_t i = 0; i < laneCount; ++i) {
        const int32_t first = i * laneColumns;
        if (Overlap(s.bottomLeft, s.bottomRight, first, first + laneColumns - 1) >
            kLaneOverlapMin) {
            (laneDirection[i] == 1 ? towards : away) = true;
        }
    }
    return t.direction == 1 ? away && !towards : towards && !away;
}

bool C_VehicleTracker::IsNearLaneCentre(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    const int32_t a = t.centreLane;
    const int32_t laneCentre = ((2 * a + 1) * laneColumns - 1) / 2;
    const int32_t centre = (s.bottomLeft + s.bottomRight) / 2;
    if (a > 0 && laneDirection[a - 1] != laneDirection[a] &&
        centre < laneCentre - kCentreTolerance) {
        return false;
    }
    if (a + 1 < laneCount && laneDirection[a + 1] != laneDirection[a] &&
        centre > laneCentre + kCentreTolerance) {
        return false;
    }
    return true;
}

void C_VehicleTracker::UpdatePresence() {
    for (int32_t i = 0; i < laneCount; ++i) {
        presence[i] = 0;
    }
    for (const VehicleTarget& t : targets) {
        if (t.state == kLeaving || t.state == kRemainder) {
            continue;
        }
        const TargetSegment& s = t.segments[0];
        const int32_t lane = t.centreLane;
        bool inZone = false;
        if (t.direction == 1) {
            inZone = t.mode == 1 && Overlap(s.top, s.bottom, nearFirstBand, nearLastBand) > 0;
        } else {
            inZone = Overlap(s.top, s.bottom, farFirstBand, farLastBand) > 0;
        }
        if (inZone && laneDirection[lane] == static_cast<uint32_t>(t.direction)) {
            presence[lane] = 1;
        }
    }
}

void C_VehicleTracker::GetStopPresence(LanePresence out[]) {
    for (int32_t i = 0; i < laneCount; ++i) {
        lanePresence[i].flag = 0;
    }
    const StopBoxList& stops = *input->stops;
    const int32_t laneWidthTwice = 2 * columnScale * laneColumns;  // box sums: twice the centre
    for (int32_t i = 0; i < stops.count; ++i) {
        const StopBox& box = stops.boxes[i];
        lanePresence[(box.left + box.right) / laneWidthTwice] = {1, box.top, box.bottom, box.left,
                                                                 box.right};
    }
    for (int32_t i = 0; i < laneCount; ++i) {
        out[i] = lanePresence[i];
    }
}
