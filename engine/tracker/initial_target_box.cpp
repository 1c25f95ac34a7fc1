// The first box of a new target: grown from its creating run away from the entry edge, band by
// band through the moving runs and along the lean of vertical objects, with the weak edges of
// the other polarity over it counted as evidence that it is a vehicle.
#include <algorithm>
#include <span>

#include "engine/tracker/side_cuts.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

// A moving run at most this many columns beside the growing extent still widens it.
constexpr int32_t kExtentReach = -4;

// The outward move n of a side seen d bands into a growth of `total` bands, scaled to the
// whole growth: trunc(total / (d / n)) in double, where d / n can be a fraction. Odd in n, so a
// move to the left and one to the right scale alike.
int32_t Extrapolate(int32_t n, int32_t d, int32_t total) {
    if (d == total || n == 0 || d == 0) {
        return n;
    }
    return static_cast<int32_t>(double(total) / (double(d) / double(n)));
}

// Whether a moving run counts for the box: it overlaps the window by more than half of either.
bool CoversHalf(const BandRun& run, Span window) {
    const int32_t o = Overlap(run, window.start, window.end);
    return o > HalfDiv(run.start, run.end) || o > HalfDiv(window.start, window.end);
}

// The left and the right side of a box.
struct Sides {
    bool left;
    bool right;
};

// Trims the window [wl, wr] by the moving runs of one band. A run that reaches past a side that
// follows the lean while sharing little of the window belongs to a neighbour: that side stops at
// the run's near end when the run lies wholly beside the creating span, else (within reach of the
// growth) at the window's edge. The window, limited by the walked span, is taken anew for each run.
void TrimWindow(std::span<const BandRun> runs, Span walked, Span creating, Sides onLean,
                bool withinReach, int32_t& wl, int32_t& wr) {
    for (const BandRun& run : runs) {
        const int32_t mn = std::min(wr, walked.end);
        const int32_t mx = std::max(walked.start, wl);
        const int32_t o = Overlap(run, mx, mn);
        if (o <= 0) {
            continue;
        }
        const bool small = o < (run.end - run.start) / 4;
        if (onLean.right && mn < run.end && small) {
            if (run.start > creating.end) {
                wr = run.start;
            } else if (withinReach) {
                wr = mn;
            }
        }
        if (onLean.left && run.start < mx && small) {
            if (run.end < creating.start) {
                wl = run.end;
            } else if (withinReach) {
                wl = mx;
            }
        }
    }
}

// What stays fixed while a box grows.
struct GrowthRules {
    Span creating;         // the span the box starts from
    Span limits;           // [wl, wr]: the trimmed window
    Sides extrapolated;    // the sides that do not follow the lean
    int32_t againstLabel;  // the direction label of a vehicle going the other way
    int32_t total;         // bands of the growth
};

// What the growth has found so far.
struct Growth {
    Span extent;      // columns the runs reached at the moved end
    Span sides;       // [vl, vr]: the sides extrapolated over the whole growth
    int32_t endBand;  // the last band a run reached
    int32_t opposite;
};

// One band of the growth, `step` bands in. A moving run covering half of the window (or half of
// itself) reaches the band, unless it is voted against the target's direction; one at most four
// columns beside the extent widens it, and a free side whose run ends between the window and the
// trimmed limit is extrapolated from how far that end lies from the creating span.
void GrowBand(const BandRunList& moving, int32_t band, Span window, int32_t step,
              const GrowthRules& rules, Growth& g) {
    for (const BandRun& run : RunsOf(moving, band)) {
        if (!CoversHalf(run, window)) {
            continue;
        }
        if (LabelOver(moving, band, run.start, run.end) == rules.againstLabel) {
            ++g.opposite;
            continue;
        }
        g.endBand = band;
        if (Overlap(run, g.extent.start, g.extent.end) <= kExtentReach) {
            continue;
        }
        WidenSpan(run, window, g.extent.start, g.extent.end);
        const Span& c = rules.creating;
        if (rules.extrapolated.left && run.start > rules.limits.start && run.start < window.start) {
            g.sides.start = std::min(g.sides.start,
                                     c.start + Extrapolate(run.start - c.start, step, rules.total));
        }
        if (rules.extrapolated.right && run.end < rules.limits.end && run.end > window.end) {
            g.sides.end =
                std::max(g.sides.end, c.end + Extrapolate(run.end - c.end, step, rules.total));
        }
    }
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
    // the window.
    LeanWalk trim = Walk({start, end});
    for (int32_t band = a - 1; band >= std::max(g - 3, 0); --band) {
        trim.HoldUp(band + 1);
        TrimWindow(RunsOf(moving, band), trim.Current(), {start, end},
                   {t.leftOnLean == 1, t.rightOnLean == 1}, band >= g, wl, wr);
    }

    // Growth through the moving runs of the window; the trimming walk's last span seeds the
    // extrapolated sides.
    const GrowthRules rules{
        {start, end}, {wl, wr}, {t.leftOnLean == 0, t.rightOnLean == 0}, 2, a - g};
    Growth growth{{start, end}, trim.Current(), a, 0};
    LeanWalk grow = Walk({start, end});
    int32_t evidence = 0;
    for (int32_t band = a - 1, step = 1; band >= g; --band, ++step) {
        grow.HoldUp(band + 1);
        const Span window{std::max(grow.Current().start, wl), std::min(grow.Current().end, wr)};
        GrowBand(moving, band, window, step, rules, growth);
        if (AnyRunOver(RunsOf(input->negEdgeWeak, band), window)) {
            ++evidence;
        }
    }

    const Span walked = grow.Current();
    const Span& v = growth.sides;
    s.left = std::min(s.left, growth.extent.start);
    s.right = std::max(s.right, growth.extent.end);
    s.topLeft = growth.extent.start;
    s.topRight = growth.extent.end;
    if (t.leftOnLean == 0 && v.start > wl) {
        s.topLeft = v.start < walked.start ? v.start : growth.extent.start;
    }
    if (t.rightOnLean == 0 && v.end < wr) {
        s.topRight = v.end > walked.end ? v.end : growth.extent.end;
    }
    s.top = growth.endBand;
    s.length = s.bottom - s.top + 1;
    s.lengthExact = (s.bottom - s.top) + 1.0;
    s.lengthAtCreation = s.length;
    s.edgeEvidence = evidence;

    if (IsWrongWay(t)) {
        if (growth.opposite > 0 || OppositeLabelNear(t)) {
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
        TrimWindow(RunsOf(moving, band), trim.Current(), {e, d},
                   {t.rightOnLean == 1, t.leftOnLean == 1}, band <= last, wl, wr);
    }

    // Growth, as the near form.
    const GrowthRules rules{
        {e, d}, {wl, wr}, {t.rightOnLean == 0, t.leftOnLean == 0}, 1, last - fb};
    Growth growth{{e, d}, trim.Current(), fb, 0};
    LeanWalk grow = Walk({e, d});
    for (int32_t band = fb + 1, step = 1; band <= last; ++band, ++step) {
        grow.HoldDown(band - 1);
        const Span window{std::max(grow.Current().start, wl), std::min(grow.Current().end, wr)};
        GrowBand(moving, band, window, step, rules, growth);
        if (AnyRunOver(RunsOf(input->posEdgeWeak, band), window)) {
            ++evidence;
        }
    }

    const Span walked = grow.Current();
    const Span& v = growth.sides;
    const int32_t extentLeft = growth.extent.start;
    s.left = std::min(s.left, extentLeft);
    s.right = std::max(s.right, growth.extent.end);
    s.bottomLeft = extentLeft;
    s.bottomRight = growth.extent.end;
    if (t.leftOnLean == 0) {
        if (v.end < wr) {
            s.bottomRight = v.end > walked.end ? v.end : growth.extent.end;
        }
        if (s.bottomRight - extentLeft < narrowWidth) {
            s.bottomRight = s.right;
        }
    }
    if (t.rightOnLean == 0) {
        if (v.start > wl && v.start < walked.start) {
            s.bottomLeft = v.start;
        }
        if (s.bottomRight - s.bottomLeft < narrowWidth) {
            s.bottomLeft = s.left;
        }
    }
    s.bottom = growth.endBand;
    s.length = s.length + s.bottom - fb + 1;
    s.lengthAtCreation = s.length;
    s.lengthExact = (s.bottom - fb) + 1.0 + (fb - f0);
    s.edgeEvidence = evidence;

    if (IsWrongWay(t)) {
        if (growth.opposite > 0 || OppositeLabelFar(t)) {
            t.state = kFollowing;
        }
    } else if (evidence == 0) {
        t.state = kFollowing;
    }
}
