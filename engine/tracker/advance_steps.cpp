// The steps that move a target's moving end from call to call: the front steps while it enters,
// the rear steps while it is followed, and the gap and leave steps that bring it out of the zone.
// The near forms move `top` of a direction-1 target, the far forms `bottom` of a direction-0 one.
#include <algorithm>

#include "engine/tracker/band_index.h"
#include "engine/tracker/side_cuts.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

// A target found standing this many calls in a row (4 minutes at 25 frames per second, longer
// than a signal cycle) is no longer held: static edges alone would keep it for ever.
constexpr int32_t kStandingLimit = 3000;
// Only a target slower than this many rows per analysed frame may be standing.
constexpr float kStandingShift = 4.0f;
// The right side of a near front is cut only by a run wider than this.
constexpr int32_t kNearCutWidth = 8;

// Scales a side's offset q found k bands into a walk of `bands` bands to the whole walk.
int32_t Extrapolate(int32_t q, int32_t k, int32_t bands) {
    if (k == bands || q == 0) {
        return q;
    }
    return static_cast<int32_t>(double(bands) / (double(k) / double(q)));
}

// The moving end lies `bands` beyond where one call takes it: the target is that much shorter,
// unless that would bring it to the growth limit.
void ShortenLength(TargetSegment& seg, int32_t bands, int32_t growthLimit) {
    const double d = seg.lengthExact - bands;
    if (d > growthLimit) {
        seg.lengthExact = d;
        seg.length = static_cast<int32_t>(d);
    }
}

}  // namespace

int32_t C_VehicleTracker::BandsPerCall(const VehicleTarget& t) const {
    return static_cast<int32_t>(double(t.shift) / double(rowsPerBand));
}

int32_t C_VehicleTracker::FirstBandBelow(const BandRunList& list, int32_t x0, int32_t x1,
                                         int32_t b0) const {
    for (int32_t b = b0; b <= nearLastBand; ++b) {
        for (const BandRun& r : RunsInBand(list, b)) {
            const int32_t ov = Overlap(r, x0, x1);
            if (ov > Half(r.start, r.end) || ov > Half(x0, x1)) {
                return b;
            }
        }
    }
    return 0;
}

int32_t C_VehicleTracker::FirstBandAbove(const BandRunList& list, int32_t x0, int32_t x1,
                                         int32_t b0) const {
    for (int32_t b = b0; b >= farFirstBand; --b) {
        for (const BandRun& r : RunsInBand(list, b)) {
            const int32_t ov = Overlap(r, x0, x1);
            if (ov >= Half(r.start, r.end) - 1 || ov >= Half(x0, x1) - 1) {
                return b;
            }
        }
    }
    return 0;
}

// The same strong edges in both frames over the bands, in most of the bands that hold any now.
bool C_VehicleTracker::IsStanding(int32_t x0, int32_t x1, int32_t b0, int32_t b1) const {
    const auto holds = [&](const BandRunList& list, int32_t band) {
        const auto runs = RunsInBand(list, band);
        return std::any_of(runs.begin(), runs.end(), [&](const BandRun& r) {
            const int32_t ov = Overlap(r, x0, x1);
            return ov >= HalfDiv(r.start, r.end) || ov >= HalfDiv(x0, x1);
        });
    };
    int32_t now = 0;
    int32_t before = 0;
    int32_t both = 0;
    for (int32_t b = b0; b <= b1; ++b) {
        const bool a = holds(input->strong, b);
        const bool p = holds(input->strongPrev, b);
        now += a ? 1 : 0;
        before += p ? 1 : 0;
        both += a && p ? 1 : 0;
    }
    return now > 0 && before > 0 && now <= 2 * both;
}

// No moving or motion run ahead: a slow target over the same strong edges in both frames stands,
// for at most kStandingLimit calls in a row.
C_VehicleTracker::Standing C_VehicleTracker::TestStanding(VehicleTarget& t, Span s) const {
    const TargetSegment& seg = t.segments[0];
    if (t.shift >= kStandingShift || !IsStanding(s.start, s.end, seg.top, seg.bottom)) {
        t.frontMissCount = 0;
        return Standing::kNo;
    }
    if (t.frontMissCount >= kStandingLimit) {
        t.frontMissCount = 0;
        return Standing::kTooLong;
    }
    ++t.frontMissCount;
    return Standing::kYes;
}

bool C_VehicleTracker::AdvanceFrontNear(VehicleTarget& t) {
    TargetSegment& seg = t.segments[0];
    const Span s{seg.topLeft, seg.topRight};
    const int32_t v = BandsPerCall(t);
    AssertBand(seg.top);
    const int32_t lim = std::min(seg.top + v + 1, bandCount - 1);
    int32_t f = FirstBandBelow(input->moving, s.start, s.end, seg.top);
    if (f == 0) {
        if (seg.top * rowsPerBand + static_cast<int32_t>(t.shift) >
            (nearLastBand + 1) * rowsPerBand - 1) {
            seg.top = lim;
            t.frontMissCount = 0;
            return false;
        }
        f = FirstBandBelow(input->motion, s.start, s.end, seg.top);
        if (f == 0) {
            const Standing standing = TestStanding(t, s);
            if (standing == Standing::kNo) {
                // Before the leaving row, top + v + 1 never passes the last band.
                AssertBand(lim);
                seg.top = lim;
            }
            return standing == Standing::kYes;
        }
    }
    t.frontMissCount = 0;
    AssertBand(lim);
    if (f > lim) {
        ShortenLength(seg, f - lim, growthLimit);
        seg.top = lim;
        return true;
    }
    if (f == lim) {
        seg.top = f;
        return true;
    }
    return SideUpdateNear(t, f, lim);
}

// The front moved to band f short of lim: its span there is taken from the moving runs of the
// bands lim - 1 .. f, inside the window that the lean and the neighbouring vehicles leave, with
// the sides that do not follow the lean extrapolated to band f.
bool C_VehicleTracker::SideUpdateNear(VehicleTarget& t, int32_t f, int32_t lim) {
    TargetSegment& seg = t.segments[0];
    const Span s{seg.topLeft, seg.topRight};
    const int32_t v = BandsPerCall(t);
    AssertBand(f);

    LeanWalk outer = Walk(s);
    for (int32_t j = lim; j > f; --j) {
        outer.StopUp(j);
    }
    int32_t m = std::min(s.start, outer.Current().start);
    int32_t o = std::max(s.end, outer.Current().end);

    LeanWalk cut = Walk(s);
    for (int32_t j = lim - 1; j >= std::max(lim - zoneBands, 0); --j) {
        cut.HoldUp(j + 1);
        const SideCutRules rules{t.leftOnLean != 0, t.rightOnLean != 0, kNearCutWidth, j >= f};
        CutNeighbourRuns(RunsInBand(input->moving, j), cut.Current(), s, rules, m, o);
    }
    int32_t xl = cut.Current().start;
    int32_t xr = cut.Current().end;

    int32_t d = s.start;
    int32_t e = s.end;
    int32_t n = 0;
    LeanWalk w = Walk(s);
    for (int32_t j = lim - 1; j >= f; --j) {
        const int32_t k = lim - j;
        w.HoldUp(j + 1);
        const Span window = SideWindow(w.Current(), m, o);
        for (const BandRun& r : RunsInBand(input->moving, j)) {
            if (!WidensSpan(r, window, Span{d, e})) {
                continue;
            }
            WidenSpan(r, window, d, e);
            if (t.leftOnLean == 0 && seg.left < r.start && r.start < window.start) {
                xl = std::min(xl, s.start + Extrapolate(r.start - s.start, k, lim - f));
            }
            if (t.rightOnLean == 0 && window.end < r.end && r.end < seg.right) {
                xr = std::max(xr, s.end + Extrapolate(r.end - s.end, k, lim - f));
            }
        }
        n += AnyRunOver(RunsInBand(input->negEdgeWeak, j), window) ? 1 : 0;
    }

    seg.edgeEvidence += n;
    if (seg.top == f) {
        seg.length += std::max(v, 1);
        seg.lengthExact += double(t.shift) / rowsPerBand;
    }
    seg.top = f;
    seg.left = std::min(seg.left, d);
    seg.right = std::max(seg.right, e);
    seg.topLeft = d;
    seg.topRight = e;
    const Span last = w.Current();
    if (t.leftOnLean == 0 && m < xl && xl < last.start) {
        seg.topLeft = xl;
    }
    if (t.rightOnLean == 0 && last.end < xr && xr < o) {
        seg.topRight = xr;
    }
    return true;
}

// The mirror of the near front: moving search, leaving test, motion search, standing test.
bool C_VehicleTracker::AdvanceFrontFar(VehicleTarget& t) {
    TargetSegment& seg = t.segments[0];
    const Span s{seg.bottomLeft, seg.bottomRight};
    const int32_t v = BandsPerCall(t);
    AssertBand(seg.bottom);
    const int32_t lim = std::max(seg.bottom - v - 1, 0);
    int32_t f = FirstBandAbove(input->moving, s.start, s.end, seg.bottom);
    if (f == 0) {
        if ((seg.bottom + 1) * rowsPerBand - static_cast<int32_t>(t.shift) - 1 <
            farFirstBand * rowsPerBand) {
            seg.bottom = lim;
            t.frontMissCount = 0;
            return false;
        }
        f = FirstBandAbove(input->motion, s.start, s.end, seg.bottom);
        if (f == 0) {
            const Standing standing = TestStanding(t, s);
            if (standing == Standing::kNo) {
                AssertBand(lim);
                seg.bottom = lim;
            }
            return standing == Standing::kYes;
        }
    }
    t.frontMissCount = 0;
    AssertBand(lim);
    if (f < lim) {
        ShortenLength(seg, lim - f, growthLimit);
        seg.bottom = lim;
        return true;
    }
    if (f == lim) {
        seg.bottom = f;
        return true;
    }
    return SideUpdateFar(t, f, lim);
}

// The mirror of SideUpdateNear, walking down; the lean flags exchange roles, and a run whose
// band's first labelled run over it travels towards the camera belongs to another vehicle.
bool C_VehicleTracker::SideUpdateFar(VehicleTarget& t, int32_t f, int32_t lim) {
    TargetSegment& seg = t.segments[0];
    const Span s{seg.bottomLeft, seg.bottomRight};
    const int32_t v = BandsPerCall(t);
    AssertBand(f);

    LeanWalk outer = Walk(s);
    for (int32_t j = lim; j < f; ++j) {
        outer.StopDown(j);
    }
    int32_t m = std::min(s.start, outer.Current().start);
    int32_t o = std::max(s.end, outer.Current().end);

    LeanWalk cut = Walk(s);
    for (int32_t j = lim + 1; j <= std::min(lim + zoneBands, bandCount - 1); ++j) {
        cut.HoldDown(j - 1);
        const SideCutRules rules{t.rightOnLean != 0, t.leftOnLean != 0, kAnyRunWidth, j <= f};
        CutNeighbourRuns(RunsInBand(input->moving, j), cut.Current(), s, rules, m, o);
    }
    int32_t xl = cut.Current().start;
    int32_t xr = cut.Current().end;

    int32_t d = s.start;
    int32_t e = s.end;
    int32_t n = 0;
    LeanWalk w = Walk(s);
    for (int32_t j = lim + 1; j <= f; ++j) {
        const int32_t k = j - lim;
        w.HoldDown(j - 1);
        const Span window = SideWindow(w.Current(), m, o);
        for (const BandRun& r : RunsInBand(input->moving, j)) {
            if (LabelOver(input->moving, j, r.start, r.end) == 1 ||
                !WidensSpan(r, window, Span{d, e})) {
                continue;
            }
            WidenSpan(r, window, d, e);
            if (t.rightOnLean == 0 && m < r.start && r.start < window.start) {
                xl = std::min(xl, s.start - Extrapolate(s.start - r.start, k, f - lim));
            }
            if (t.leftOnLean == 0 && window.end < r.end && r.end < o) {
                xr = std::max(xr, s.end - Extrapolate(s.end - r.end, k, f - lim));
            }
        }
        n += AnyRunOver(RunsInBand(input->posEdgeWeak, j), window) ? 1 : 0;
    }

    seg.edgeEvidence += n;
    if (seg.bottom == f) {
        seg.length += std::max(v, 1);
        seg.lengthExact += double(t.shift) / rowsPerBand;
    }
    seg.bottom = f;
    seg.left = std::min(seg.left, d);
    seg.right = std::max(seg.right, e);
    seg.bottomLeft = d;
    seg.bottomRight = e;
    const Span last = w.Current();
    if (t.rightOnLean == 0 && m < xl && xl < last.start) {
        seg.bottomLeft = xl;
    }
    if (t.leftOnLean == 0 && last.end < xr && xr < o) {
        seg.bottomRight = xr;
    }
    return true;
}

bool C_VehicleTracker::AdvanceRearNear(VehicleTarget& t) {
    TargetSegment& seg = t.segments[0];
    const Span s{seg.topLeft, seg.topRight};
    seg.bottom = nearLastBand;
    const int32_t v = std::max(BandsPerCall(t), 1);
    int32_t f = FirstBandBelow(input->moving, s.start, s.end, seg.top);
    if (f == 0) {
        if (seg.top * rowsPerBand + static_cast<int32_t>(t.shift) >
            (nearLastBand + 1) * rowsPerBand - 1) {
            t.frontMissCount = 0;
            return false;
        }
        f = FirstBandBelow(input->motion, s.start, s.end, seg.top);
        if (f == 0) {
            const Standing standing = TestStanding(t, s);
            if (standing != Standing::kNo) {
                return standing == Standing::kYes;
            }
            seg.top += v;
            return seg.top <= nearLastBand;
        }
    }
    t.frontMissCount = 0;
    const int32_t nt = seg.top + 1 + v;
    if (f > nt) {
        ShortenLength(seg, f - nt, growthLimit);
        seg.top = nt;
    } else {
        seg.top = f;
    }
    return true;
}

bool C_VehicleTracker::AdvanceRearFar(VehicleTarget& t) {
    TargetSegment& seg = t.segments[0];
    const Span s{seg.bottomLeft, seg.bottomRight};
    seg.top = farFirstBand;
    const int32_t v = std::max(BandsPerCall(t), 1);
    int32_t f = FirstBandAbove(input->moving, s.start, s.end, seg.bottom);
    if (f == 0) {
        if ((seg.bottom + 1) * rowsPerBand - static_cast<int32_t>(t.shift) - 1 <
            farFirstBand * rowsPerBand) {
            t.frontMissCount = 0;
            return false;
        }
        f = FirstBandAbove(input->motion, s.start, s.end, seg.bottom);
        if (f == 0) {
            const Standing standing = TestStanding(t, s);
            if (standing != Standing::kNo) {
                return standing == Standing::kYes;
            }
            seg.bottom -= v;
            return seg.bottom >= farFirstBand;
        }
    }
    t.frontMissCount = 0;
    const int32_t nb = seg.bottom - v - 1;
    if (f < nb) {
        ShortenLength(seg, nb - f, growthLimit);
        seg.bottom = nb;
    } else {
        seg.bottom = f;
    }
    return true;
}

// Moving runs in the bands just beyond the moving end, without a gap: the target leaves that
// many bands ahead of the entry zone's edge.
bool C_VehicleTracker::MeasureGapNear(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    int32_t highest = -1;
    for (int32_t b = seg.top - 1; b >= std::max(seg.top - 4, 0); --b) {
        if (!GapBandHolds(seg, b)) {
            break;
        }
        highest = b;
    }
    if (highest < 0) {
        return false;
    }
    t.leaveBand = seg.top - highest;
    return true;
}

bool C_VehicleTracker::MeasureGapFar(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    int32_t lowest = -1;
    for (int32_t b = seg.bottom + 1; b <= std::min(seg.bottom + 4, bandCount - 1); ++b) {
        if (!GapBandHolds(seg, b)) {
            break;
        }
        lowest = b;
    }
    if (lowest < 0) {
        return false;
    }
    t.leaveBand = lowest - seg.bottom;
    return true;
}

bool C_VehicleTracker::GapBandHolds(const TargetSegment& seg, int32_t band) const {
    const auto runs = RunsInBand(input->moving, band);
    return std::any_of(runs.begin(), runs.end(), [&](const BandRun& r) {
        return Overlap(r, seg.left, seg.right) > HalfDiv(r.start, r.end);
    });
}

bool C_VehicleTracker::LeaveStepNear(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    if (t.leaveBand != 0) {
        seg.top = std::max(nearLastBand - t.leaveBand, 0);
        t.leaveBand = 0;
        return true;
    }
    int32_t clear = quarterBand;
    for (int32_t b = nearLastBand; b >= quarterBand; --b) {
        if (AnyRunOver(RunsInBand(input->moving, b), Span{seg.left, seg.right})) {
            clear = std::min(b + 1, nearLastBand);
            break;
        }
    }
    const int32_t k = (nearLastBand - clear) / zoneBands;
    if (k < 1) {
        return false;
    }
    seg.top = nearLastBand - k;
    return true;
}

bool C_VehicleTracker::LeaveStepFar(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    if (t.leaveBand != 0) {
        seg.bottom = std::min(farFirstBand + t.leaveBand, bandCount - 1);
        t.leaveBand = 0;
        return true;
    }
    int32_t clear = nearLastBand;
    for (int32_t b = farFirstBand; b <= nearLastBand; ++b) {
        if (AnyRunOver(RunsInBand(input->moving, b), Span{seg.left, seg.right})) {
            clear = std::max(b - 1, farFirstBand);
            break;
        }
    }
    const int32_t k = (clear - farFirstBand) / zoneBands;
    if (k < 1) {
        return false;
    }
    seg.bottom = farFirstBand + k;
    return true;
}
