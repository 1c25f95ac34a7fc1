// The first box of a new target: grown from its creating run away from the entry edge, band by
// band through the moving runs and along the lean of vertical objects, with the weak edges of
// the other polarity over it counted as evidence that it is a vehicle.
#include <algorithm>

#include "engine/tracker/side_cuts.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

// A moving run at most this many columns beside the growing extent still widens it.
constexpr int32_t kExtentReach = -4;

// The outward move n of a side seen d bands into a growth of `total` bands, scaled to the
// whole growth: trunc(total / (d / n)) in double, where d / n can be a fraction.
int32_t Extrapolate(int32_t n, int32_t d, int32_t total) {
    if (d == total || n == 0 || d == 0) {
        return n;
    }
    return static_cast<int32_t>(double(total) / (double(d) / double(n)));
}

// Whether a moving run counts for the box: it overlaps the window by more than half of either.
bool CoversHalf(const BandRun& run, int32_t mx, int32_t mn) {
    const int32_t o = Overlap(run, mx, mn);
    return o > HalfDiv(run.start, run.end) || o > HalfDiv(mx, mn);
}

}  // namespace

void C_VehicleTracker::InitTargetFields(VehicleTarget& t, int32_t direction, int32_t start,
                                        int32_t end) const {
    VehicleTarget* const next = t.next;
    VehicleTarget* const prev = t.prev;
    MakeBlank(t);
    t.next = next;
    t.prev = prev;
    t.mode = 1;
    t.vehicleClass = 1;
    t.segmentCount = 1;
    t.direction = direction;
    t.state = kEntering;
    t.centreLane = Centre(start, end) / laneColumns;
    t.shareLane = ShareLaneOver(start, end);
}

void C_VehicleTracker::InitTargetNear(VehicleTarget& t, const BandRunList& moving, int32_t start,
                                      int32_t end, int32_t a) {
    InitTargetFields(t, 1, start, end);
    TargetSegment& s = t.segments[0];
    s.top = s.bottom = a;
    s.left = s.bottomLeft = s.topLeft = start;
    s.right = s.bottomRight = s.topRight = end;
    s.edgeEvidence = 0;
    const int32_t g = std::max(a - zoneBands, 0);
    t.leftOnLean = Lean(a, start) < -1 ? 1 : 0;
    t.rightOnLean = Lean(a, end) > 1 ? 1 : 0;

    // Window: how far the lean of a vertical object would take the run over the growth.
    LeanWalk window = Walk({start, end});
    for (int32_t j = a; j > g && window.StopUp(j); --j) {
    }
    int32_t wl = std::min(start, window.Current().start);
    int32_t wr = std::max(end, window.Current().end);

    // Trimming: a side that follows the lean stops at a neighbour's moving run that only grazes
    // the window. The walk's last span seeds the extrapolated sides.
    LeanWalk trim = Walk({start, end});
    for (int32_t band = a - 1; band >= std::max(g - 3, 0); --band) {
        trim.HoldUp(band + 1);
        for (const BandRun& run : RunsOf(moving, band)) {
            const int32_t mn = std::min(wr, trim.Current().end);
            const int32_t mx = std::max(trim.Current().start, wl);
            const int32_t o = Overlap(run, mx, mn);
            if (o <= 0) {
                continue;
            }
            const bool small = o < (run.end - run.start) / 4;
            if (t.rightOnLean == 1 && mn < run.end && small) {
                if (run.start > end) {
                    wr = run.start;
                } else if (band >= g) {
                    wr = mn;
                }
            }
            if (t.leftOnLean == 1 && run.start < mx && small) {
                if (run.end < start) {
                    wl = run.end;
                } else if (band >= g) {
                    wl = mx;
                }
            }
        }
    }
    int32_t vl = trim.Current().start;
    int32_t vr = trim.Current().end;

    // Growth through the moving runs of the window.
    LeanWalk grow = Walk({start, end});
    int32_t c = start;
    int32_t d = end;
    int32_t topBand = a;
    int32_t opposite = 0;
    int32_t evidence = 0;
    const int32_t diff = a - g;
    for (int32_t band = a - 1, step = 1; band >= g; --band, ++step) {
        grow.HoldUp(band + 1);
        const int32_t mx = std::max(grow.Current().start, wl);
        const int32_t mn = std::min(grow.Current().end, wr);
        for (const BandRun& run : RunsOf(moving, band)) {
            if (!CoversHalf(run, mx, mn)) {
                continue;
            }
            if (LabelOver(moving, band, run.start, run.end) == 2) {
                ++opposite;
                continue;
            }
            topBand = band;
            if (Overlap(run, c, d) <= kExtentReach) {
                continue;
            }
            d = std::max(std::min(run.end, mn), d);
            c = std::min(std::max(run.start, mx), c);
            if (t.leftOnLean == 0 && run.start > wl && run.start < mx) {
                vl = std::min(vl, start + Extrapolate(run.start - start, step, diff));
            }
            if (t.rightOnLean == 0 && run.end < wr && run.end > mn) {
                vr = std::max(vr, end + Extrapolate(run.end - end, step, diff));
            }
        }
        if (AnyRunOver(RunsOf(input->negEdgeWeak, band), Span{mx, mn})) {
            ++evidence;
        }
    }

    const int32_t pl = grow.Current().start;
    const int32_t pr = grow.Current().end;
    s.left = std::min(s.left, c);
    s.right = std::max(s.right, d);
    s.topLeft = c;
    s.topRight = d;
    if (t.leftOnLean == 0 && vl > wl) {
        s.topLeft = vl < pl ? vl : c;
    }
    if (t.rightOnLean == 0 && vr < wr) {
        s.topRight = vr > pr ? vr : d;
    }
    s.top = topBand;
    s.length = s.bottom - topBand + 1;
    s.lengthExact = (s.bottom - topBand) + 1.0;
    s.lengthAtCreation = s.length;
    s.edgeEvidence = evidence;

    if (IsWrongWay(t)) {
        if (opposite > 0 || OppositeLabelNear(t)) {
            t.state = kFollowing;
        }
    } else if (evidence == 0 && !LightPairOverNear(t)) {
        t.recheck = 1;
        t.state = kFollowing;
    }
}

void C_VehicleTracker::InitTargetFar(VehicleTarget& t, const BandRunList& moving, int32_t start,
                                     int32_t end, int32_t f0) {
    InitTargetFields(t, 0, start, end);
    TargetSegment& s = t.segments[0];
    t.leftOnLean = Lean(f0, start) < -1 ? 1 : 0;
    t.rightOnLean = Lean(f0, end) > 1 ? 1 : 0;
    int32_t e = start;
    int32_t d = end;
    int32_t fb = f0;
    int32_t evidence = 0;

    // Side adjustment: moving runs just below the creating run that go away from the camera, or
    // lie unlabelled in a lane not coming towards it, widen a side that does not follow the lean
    // by at most a lane.
    for (int32_t band = f0 + 1; band <= f0 + 2; ++band) {
        for (const BandRun& run : RunsOf(moving, band)) {
            const int32_t label = LabelOver(moving, band, run.start, run.end);
            const bool away =
                label == 2 ||
                (label == 0 && laneDirection[Centre(run.start, run.end) / laneColumns] != 1);
            if (!away || Overlap(run, e, d) < 0) {
                continue;
            }
            if (t.leftOnLean == 0 && run.start < start) {
                e = end - run.start > laneColumns ? end - laneColumns : run.start;
                d = end;
                fb = band;
            }
            if (t.rightOnLean == 0 && run.end > end) {
                e = start;
                d = run.end - start > laneColumns ? start + laneColumns : run.end;
                fb = band;
            }
        }
        for (const BandRun& run : RunsOf(input->posEdgeWeak, band)) {
            evidence += Overlap(run, e, d) > 0 ? 1 : 0;
        }
    }

    s.left = s.bottomLeft = s.topLeft = e;
    s.right = s.bottomRight = s.topRight = d;
    s.top = s.bottom = fb;
    s.length = fb - f0;
    s.lengthExact = fb - f0;

    // Window, as the near form, walking down the lean.
    const int32_t last = std::min(fb + zoneBands, bandCount - 1);
    LeanWalk window = Walk({e, d});
    for (int32_t j = fb; j < last && window.StopDown(j); ++j) {
    }
    int32_t wl = std::min(e, window.Current().start);
    int32_t wr = std::max(d, window.Current().end);

    // Trimming; the lean flags govern the opposite sides of the near form.
    LeanWalk trim = Walk({e, d});
    for (int32_t band = fb + 1; band <= std::min(last + 3, bandCount - 1); ++band) {
        trim.HoldDown(band - 1);
        for (const BandRun& run : RunsOf(moving, band)) {
            const int32_t mn = std::min(wr, trim.Current().end);
            const int32_t mx = std::max(trim.Current().start, wl);
            const int32_t o = Overlap(run, mx, mn);
            if (o <= 0) {
                continue;
            }
            const bool small = o < (run.end - run.start) / 4;
            if (t.rightOnLean == 1 && run.start < mx && small) {
                if (run.end < e) {
                    wl = run.end;
                } else if (band <= last) {
                    wl = mx;
                }
            }
            if (t.leftOnLean == 1 && run.end > mn && small) {
                if (run.start > d) {
                    wr = run.start;
                } else if (band <= last) {
                    wr = mn;
                }
            }
        }
    }
    int32_t vl = trim.Current().start;
    int32_t vr = trim.Current().end;

    // Growth.
    LeanWalk grow = Walk({e, d});
    int32_t extentLeft = e;
    int32_t extentRight = d;
    int32_t bottomBand = fb;
    int32_t opposite = 0;
    const int32_t diff = last - fb;
    for (int32_t band = fb + 1, step = 1; band <= last; ++band, ++step) {
        grow.HoldDown(band - 1);
        const int32_t mx = std::max(grow.Current().start, wl);
        const int32_t mn = std::min(grow.Current().end, wr);
        for (const BandRun& run : RunsOf(moving, band)) {
            if (!CoversHalf(run, mx, mn)) {
                continue;
            }
            if (LabelOver(moving, band, run.start, run.end) == 1) {
                ++opposite;
                continue;
            }
            bottomBand = band;
            if (Overlap(run, extentLeft, extentRight) <= kExtentReach) {
                continue;
            }
            extentRight = std::max(std::min(run.end, mn), extentRight);
            extentLeft = std::min(std::max(run.start, mx), extentLeft);
            if (t.leftOnLean == 0 && run.end < wr && run.end > mn) {
                vr = std::max(vr, d - Extrapolate(d - run.end, step, diff));
            }
            if (t.rightOnLean == 0 && run.start > wl && run.start < mx) {
                vl = std::min(vl, e - Extrapolate(e - run.start, step, diff));
            }
        }
        if (AnyRunOver(RunsOf(input->posEdgeWeak, band), Span{mx, mn})) {
            ++evidence;
        }
    }

    const int32_t pl = grow.Current().start;
    const int32_t pr = grow.Current().end;
    s.left = std::min(s.left, extentLeft);
    s.right = std::max(s.right, extentRight);
    s.bottomLeft = extentLeft;
    s.bottomRight = extentRight;
    if (t.leftOnLean == 0) {
        if (vr < wr) {
            s.bottomRight = vr > pr ? vr : extentRight;
        }
        if (s.bottomRight - extentLeft < narrowWidth) {
            s.bottomRight = s.right;
        }
    }
    if (t.rightOnLean == 0) {
        if (vl > wl && vl < pl) {
            s.bottomLeft = vl;
        }
        if (s.bottomRight - s.bottomLeft < narrowWidth) {
            s.bottomLeft = s.left;
        }
    }
    s.bottom = bottomBand;
    s.length = s.length + bottomBand - fb + 1;
    s.lengthAtCreation = s.length;
    s.lengthExact = (bottomBand - fb) + 1.0 + (fb - f0);
    s.edgeEvidence = evidence;

    if (IsWrongWay(t)) {
        if (opposite > 0 || OppositeLabelFar(t)) {
            t.state = kFollowing;
        }
    } else if (evidence == 0) {
        t.state = kFollowing;
    }
}
