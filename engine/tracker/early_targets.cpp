// Two guards against false and double detections. Early targets follow vehicles that come
// towards the camera while they cross the far entry zone, where vehicles driving away are born,
// so that the far side does not take them for such vehicles. Narrow-target suppression keeps a
// new target that lies mostly on another one from being reported twice.
#include <algorithm>

#include "engine/tracker/vehicle_tracker.h"

void C_VehicleTracker::UpdateEarlyTargets() {
    earlyTargets.Pass([&](VehicleTarget& t) {
        if (FollowEarlyTarget(t)) {
            return false;
        }
        // Misses are never forgiven: the second one, however late, ends the target.
        ++t.missCount;
        return t.missCount >= 2;
    });
}

void C_VehicleTracker::StartEarlyTargets() {
    for (int32_t band = farFirstBand; band <= farLastBand; ++band) {
        for (const BandRun& run : RunsOf(input->moving, band)) {
            if (LabelOver(input->moving, band, run.start, run.end) != 1) {
                continue;
            }
            if (Width(run.start, run.end) <= laneColumns &&
                !EarlyCoverAndWiden(run.start, run.end)) {
                CreateEarlyTarget(run.start, run.end, band);
            }
        }
    }
}

void C_VehicleTracker::CreateEarlyTarget(int32_t x0, int32_t x1, int32_t band) {
    VehicleTarget* t = earlyTargets.Append();
    if (t == nullptr) {
        return;
    }
    InitTargetNear(*t, input->moving, x0, x1, band);
    t->missCount = 0;
    if (MeasureSpeedNear(*t) == 0) {
        t->shift = 1.0f;
    }
}

bool C_VehicleTracker::FollowEarlyTarget(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    // A moving run over the target in the rest of the zone holds it where it is.
    for (int32_t band = seg.top; band <= farLastBand; ++band) {
        for (const BandRun& run : RunsOf(input->moving, band)) {
            const int32_t overlap = Overlap(run, seg.left, seg.right);
            if (overlap > Half(run.start, run.end) || overlap > Half(seg.left, seg.right)) {
                return true;
            }
        }
    }
    // Otherwise it moves on by its own shift, at least one band, but never out of the zone.
    int32_t bands = static_cast<int32_t>(static_cast<double>(t.shift) / rowsPerBand);
    if (bands == 0) {
        bands = 1;
    }
    if (seg.top + bands > farLastBand) {
        return false;
    }
    seg.top += bands;
    return true;
}

bool C_VehicleTracker::EarlyCoverAndWiden(int32_t x0, int32_t x1) {
    for (VehicleTarget& t : earlyTargets) {
        if (LiesOnEarlyTarget(t, x0, x1)) {
            TargetSegment& seg = t.segments[0];
            seg.left = std::min(seg.left, x0);
            seg.right = std::max(seg.right, x1);
            return true;
        }
    }
    return false;
}

void C_VehicleTracker::SuppressNarrowTargets() {
    targets.Pass([&](VehicleTarget& narrow) {
        const TargetSegment& n = narrow.segments[0];
        if (narrow.state != kEntering || Width(n.left, n.right) >= narrowWidth) {
            return false;
        }
        for (const VehicleTarget& other : targets) {
            const TargetSegment& o = other.segments[0];
            if (&other != &narrow &&
                Overlap(n.top, n.bottom, o.top, o.bottom) > HalfDiv(n.top, n.bottom) &&
                Overlap(n.left, n.right, o.left, o.right) > HalfDiv(n.left, n.right)) {
                narrow.state = kFollowing;
                break;
            }
        }
        return false;
    });
}
