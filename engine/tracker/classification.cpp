#include <algorithm>

#include "engine/tracker/vehicle_tracker.h"

namespace {

// Bands above the bottom of a new near target in which a tall vehicle shows its edges.
constexpr int32_t kTallScanFirst = 3;
constexpr int32_t kTallScanLast = 10;
// A first group of edge bands ending this far above the bottom, or further, marks a tall vehicle.
constexpr int32_t kTallGroupReach = 6;
// Columns an edge run must share with the target to mark a band.
constexpr int32_t kTallEdgeOverlap = 10;

// Bands around a short target searched for moving runs that speak against releasing it.
constexpr int32_t kReleaseMargin = 5;
// A moving run closer than this many columns to the span lies beside the target.
constexpr int32_t kReleaseGap = -8;

bool IsShortSubClass(int32_t subClass) {
    return subClass == 1 || subClass == 2;
}

}  // namespace

void C_VehicleTracker::ClassifyNear() {
    for (VehicleTarget& t : targets) {
        if (t.direction != 1 || t.state != kComplete) {
            continue;
        }
        const double x = t.segments[0].lengthExact;
        if (x <= shortMax) {
            ClassifyShort(t);
        } else if (x <= smallClassMax) {
            // the class stays as creation or an earlier completion set it
        } else if (x < vanClassLimit) {
            t.vehicleClass = 2;
        } else if (x < tallClassMin) {
            t.vehicleClass = 4;
        } else if (x < midClassLimit) {
            t.vehicleClass = t.tall != 0 ? 4 : 3;
        } else if (x <= longClassMax) {
            t.vehicleClass = t.tall != 0 ? 5 : 3;
        } else {
            t.vehicleClass = 5;
        }
    }
}

void C_VehicleTracker::ClassifyFar() {
    for (VehicleTarget& t : targets) {
        if (t.direction != 0 || t.state != kComplete) {
            continue;
        }
        const int32_t n = t.segments[0].length;
        const double x = t.segments[0].lengthExact;
        if (n > smallClassMax) {
            if (x > smallClassMax && x < vanClassLimit) {
                t.vehicleClass = 2;
            } else if (x >= vanClassLimit && x < tallClassMin) {
                t.vehicleClass = 4;
            } else if (x >= tallClassMin && x < midClassLimit) {
                t.vehicleClass = t.tall != 0 ? 4 : 3;
            } else {
                t.vehicleClass = 5;
            }
        } else if (n <= shortMax) {
            ClassifyShort(t);
        }
    }
}

// A very short target is a vehicle only with a sub-class; otherwise it is followed, unreported.
void C_VehicleTracker::ClassifyShort(VehicleTarget& t) const {
    if (IsShortSubClass(t.subClass)) {
        t.vehicleClass = 1;
    } else {
        t.state = kFollowing;
    }
}

void C_VehicleTracker::TestTallNear(VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    const auto marked = [&](const BandRunList& list, int32_t band) {
        for (const BandRun& run : RunsOf(list, band)) {
            if (Overlap(run, s.left, s.right) >= kTallEdgeOverlap) {
                return true;
            }
        }
        return false;
    };

    // Groups of consecutive marked bands, scanning upwards; first is the band met first.
    struct Group {
        int32_t first;
        int32_t last;
    };
    Group groups[2];
    int32_t groupCount = 0;
    bool inGroup = false;
    for (int32_t b = s.bottom - kTallScanFirst; b >= s.bottom - kTallScanLast; --b) {
        if (marked(input->posEdge, b)) {
            if (!inGroup) {
                groups[groupCount++] = {b, b};
                inGroup = true;
            }
            groups[groupCount - 1].last = b;
        } else if (inGroup) {
            inGroup = false;
            if (groupCount == 2) {
                break;
            }
        }
    }

    if (groupCount == 0) {
        return;
    }
    if (groups[0].last <= s.bottom - kTallGroupReach) {
        t.tall = 1;
        return;
    }
    if (groupCount == 2) {
        for (int32_t b = groups[0].last; b >= groups[1].first; --b) {
            if (marked(input->negEdge, b)) {
                t.tall = 1;
                return;
            }
        }
    }
}

int32_t C_VehicleTracker::ReleaseAndSubClassNear(VehicleTarget& t) const {
    ReleaseShortTarget(t);
    return SubClassNear(t);
}

int32_t C_VehicleTracker::ReleaseAndSubClassFar(VehicleTarget& t) const {
    ReleaseShortTarget(t);
    return SubClassFar(t);
}

// A short target put into Following stays there while moving runs near it (beside it, or inside
// it but much wider than the share it covers) suggest it is part of something larger.
void C_VehicleTracker::ReleaseShortTarget(VehicleTarget& t) const {
    if (t.state == kFollowing) {
        const TargetSegment& s = t.segments[0];
        const int32_t first = std::max(s.top - kReleaseMargin, 0);
        const int32_t last = std::min(bandCount - 1, s.bottom + kReleaseMargin);
        for (int32_t b = first; b <= last; ++b) {
            for (const BandRun& run : RunsOf(input->moving, b)) {
                const int32_t shared = Overlap(run, s.left, s.right);
                if (shared > kReleaseGap &&
                    (b < s.top || b > s.bottom || shared <= (3 * Width(run.start, run.end)) / 4)) {
                    return;
                }
            }
        }
    }
    t.state = kEntering;
}

int32_t C_VehicleTracker::SubClassNear(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    const int32_t spanHalf = Half(s.left, s.right);
    return SubClassOf(s.bottom - zoneBands, s.bottom, [&](const BandRun& run) {
        const int32_t shared = Overlap(run, s.left, s.right);
        return shared > Half(run.start, run.end) || shared > spanHalf;
    });
}

int32_t C_VehicleTracker::SubClassFar(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    const int32_t spanHalf = Half(s.left, s.right);
    return SubClassOf(s.top, s.top + zoneBands, [&](const BandRun& run) {
        const int32_t shared = Overlap(run, s.left, s.right);
        return shared >= Half(run.start, run.end) || shared >= spanHalf;
    });
}

// Sub-class from the bands first..last that hold a motion run over the target: too few bands,
// none; many, or a wide run among them, 2; else 1.
template <typename Counts>
int32_t C_VehicleTracker::SubClassOf(int32_t first, int32_t last, Counts counts) const {
    int32_t bands = 0;
    int32_t widest = 0;
    for (int32_t b = first; b <= last; ++b) {
        for (const BandRun& run : RunsOf(input->motion, b)) {
            if (counts(run)) {
                ++bands;
                widest = std::max(widest, Width(run.start, run.end));
                break;
            }
        }
    }
    if (bands < shortMinCount) {
        return 0;
    }
    if (bands > shortMax) {
        return 2;
    }
    return widest < narrowWidth ? 1 : 2;
}
