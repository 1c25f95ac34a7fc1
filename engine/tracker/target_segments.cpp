// Further parts of a vehicle beyond a target's moving end (segments), whether a gap band separates
// the nearest one or it merges into the target, the part of a wide target over a lane of the other
// direction, the direction labels seen over a near target, the wait test, and the sideways
// extension of a new target.
#include <algorithm>
#include <cassert>

#include "engine/tracker/band_index.h"
#include "engine/tracker/side_cuts.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

// Columns beyond the walked span that the close step examines for bridging edges.
constexpr int32_t kBridgeMargin = 4;
// Columns kept between a span's end and a moving run that covers it.
constexpr int32_t kTrimMargin = 4;
// A negative-edge or positive-edge run must share more columns than this to extend a new target.
constexpr int32_t kExtendOverlap = 4;

// Records a segment behind the last one, over bands top..bottom with the span s at every band and
// no evidence yet.
void RecordSegment(VehicleTarget& t, int32_t top, int32_t bottom, Span s) {
    assert(t.segmentCount < kMaxSegments);
    TargetSegment& seg = t.segments[t.segmentCount++];
    seg.top = top;
    seg.bottom = bottom;
    seg.left = seg.bottomLeft = seg.topLeft = s.start;
    seg.right = seg.bottomRight = seg.topRight = s.end;
    seg.edgeEvidence = 0;
}

}  // namespace

void C_VehicleTracker::FindSplitSpanNear(VehicleTarget& t) const {
    FindSplitSpan(t, 0, 4);
}

void C_VehicleTracker::FindSplitSpanFar(VehicleTarget& t) const {
    FindSplitSpan(t, 1, laneColumns / 2);
}

// The first lane of the other direction under a target at least a lane wide decides, when exactly
// one side follows the lean: the lane's width beside that side is the part to split off.
void C_VehicleTracker::FindSplitSpan(VehicleTarget& t, uint32_t otherDirection,
                                     int32_t minOverlap) const {
    const TargetSegment& s = t.segments[0];
    if (s.right - s.left < laneColumns) {
        return;
    }
    const bool leftLeans = t.leftOnLean != 0;
    const bool rightLeans = t.rightOnLean != 0;
    if (leftLeans == rightLeans) {
        return;
    }
    for (int32_t i = 0; i < laneCount; ++i) {
        const bool other = otherDirection == 0 ? laneDirection[i] == 0 : laneDirection[i] != 0;
        const int32_t laneStart = i * laneColumns;
        if (!other ||
            Overlap(s.left, s.right, laneStart, laneStart + laneColumns - 1) < minOverlap) {
            continue;
        }
        if (leftLeans) {
            t.splitRight = s.left;
            t.splitLeft = std::max(s.left - laneColumns, 0);
        } else {
            t.splitLeft = s.right;
            t.splitRight = std::min(s.right + laneColumns, gridWidth - 1);
        }
        return;
    }
}

void C_VehicleTracker::RecordLabelsNear(VehicleTarget& t) const {
    const TargetSegment& seg = t.segments[0];
    const Span s{seg.topLeft, seg.topRight};
    const int32_t first = seg.bottom - seg.top >= 4 ? seg.top : std::max(seg.top - 4, 0);
    for (int32_t b = first; b <= seg.bottom; ++b) {
        for (const BandRun& r : RunsInBand(input->moving, b)) {
            const int32_t ov = Overlap(r, s.start, s.end);
            if (ov <= Half(s.start, s.end) && ov <= Half(r.start, r.end)) {
                continue;
            }
            const int32_t label = LabelOver(input->moving, b, r.start, r.end);
            if (label == 1) {
                t.label1Seen = 1;
            } else if (label == 2) {
                t.label2Seen = 1;
            }
        }
    }
}

// A band above a near target holds a moving run over the span s that stays on the target's side
// of each end that does not follow the lean.
bool C_VehicleTracker::SegmentBandNear(const VehicleTarget& t, Span s, int32_t band) const {
    const TargetSegment& seg = t.segments[0];
    for (const BandRun& r : RunsInBand(input->moving, band)) {
        const int32_t ov = Overlap(r, s.start, s.end);
        if ((ov > Half(s.start, s.end) || ov > Half(r.start, r.end)) &&
            (t.leftOnLean != 0 || r.start >= seg.left) &&
            (t.rightOnLean != 0 || r.end <= seg.right)) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::SegmentBandFar(const VehicleTarget& t, Span over, int32_t band) const {
    const TargetSegment& seg = t.segments[0];
    for (const BandRun& r : RunsInBand(input->moving, band)) {
        const int32_t ov = Overlap(r, over.start, over.end);
        if ((ov > Half(over.start, over.end) || ov > Half(r.start, r.end)) &&
            (t.leftOnLean != 0 || r.end <= seg.right) &&
            (t.rightOnLean != 0 || r.start >= seg.left)) {
            return true;
        }
    }
    return false;
}

// From two bands above the front up to the quarter band, each run of consecutive qualifying bands
// is one segment.
void C_VehicleTracker::SearchSegmentsNear(VehicleTarget& t, bool firstOnly) const {
    const TargetSegment& seg = t.segments[0];
    const Span s{seg.topLeft, seg.topRight};
    int32_t openBottom = -1;
    for (int32_t j = seg.top - 2; j >= quarterBand; --j) {
        if (SegmentBandNear(t, s, j)) {
            openBottom = openBottom < 0 ? j : openBottom;
        } else if (openBottom >= 0) {
            RecordSegment(t, j + 1, openBottom, s);
            openBottom = -1;
            if (firstOnly) {
                return;
            }
        }
    }
    if (openBottom >= 0) {
        RecordSegment(t, quarterBand, openBottom, s);
    }
}

void C_VehicleTracker::SearchSegmentsFar(VehicleTarget& t, Span over, bool firstOnly) const {
    const TargetSegment& seg = t.segments[0];
    const Span s{seg.bottomLeft, seg.bottomRight};
    int32_t openTop = -1;
    for (int32_t j = seg.bottom + 2; j <= nearLastBand; ++j) {
        if (SegmentBandFar(t, over, j)) {
            openTop = openTop < 0 ? j : openTop;
        } else if (openTop >= 0) {
            RecordSegment(t, openTop, j - 1, s);
            openTop = -1;
            if (firstOnly) {
                return;
            }
        }
    }
    if (openTop >= 0) {
        RecordSegment(t, openTop, nearLastBand, s);
    }
}

void C_VehicleTracker::FindSegmentsNear(VehicleTarget& t) const {
    SearchSegmentsNear(t, false);
    if (t.segmentCount > 1) {
        RefineSegmentNear(t);
    }
}

void C_VehicleTracker::FindSegmentsFar(VehicleTarget& t) const {
    const TargetSegment& seg = t.segments[0];
    SearchSegmentsFar(t, Span{seg.bottomLeft, seg.bottomRight}, false);
    if (t.segmentCount > 1) {
        RefineSegmentFar(t);
    }
}

// Segment 1's span at its near end, widened by the moving runs of its bands within the window
// that the lean and the neighbours leave, and its evidence over the bands up to it.
void C_VehicleTracker::RefineSegmentNear(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    TargetSegment& seg1 = t.segments[1];
    const Span s{seg.topLeft, seg.topRight};
    const int32_t t1 = seg1.top;
    const int32_t b1 = seg1.bottom;
    AssertBand(seg.top);
    AssertBand(t1);

    LeanWalk outer = Walk(s);
    for (int32_t j = seg.top; j > t1; --j) {
        outer.StopUp(j);
    }
    int32_t m = std::min(s.start, outer.Current().start);
    int32_t o = std::max(s.end, outer.Current().end);

    LeanWalk cut = Walk(s);
    for (int32_t j = seg.top - 1; j >= std::max(t1 - zoneBands, 0) + 1; --j) {
        cut.HoldUp(j + 1);
        const SideCutRules rules{t.leftOnLean != 0, t.rightOnLean != 0, kAnyRunWidth, j >= t1};
        CutNeighbourRuns(RunsInBand(input->moving, j), cut.Current(), s, rules, m, o);
    }

    int32_t d = s.start;
    int32_t e = s.end;
    int32_t n = 0;
    LeanWalk w = Walk(s);
    for (int32_t j = seg.top - 1; j >= t1; --j) {
        w.HoldUp(j + 1);
        const Span window = SideWindow(w.Current(), m, o);
        if (j <= b1) {
            for (const BandRun& r : RunsInBand(input->moving, j)) {
                if (WidensSpan(r, window, Span{d, e})) {
                    WidenSpan(r, window, d, e);
                }
            }
        }
        n += AnyRunOver(RunsInBand(input->negEdgeWeak, j), window) ? 1 : 0;
    }
    seg1.edgeEvidence = n;
    seg1.topLeft = d;
    seg1.topRight = e;
    seg1.left = std::min(seg1.left, d);
    seg1.right = std::max(seg1.right, e);
}

void C_VehicleTracker::RefineSegmentFar(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    TargetSegment& seg1 = t.segments[1];
    const Span s{seg.bottomLeft, seg.bottomRight};
    const int32_t b1 = seg1.bottom;
    AssertBand(seg.bottom);
    AssertBand(b1);

    LeanWalk outer = Walk(s);
    for (int32_t j = seg.bottom; j < b1; ++j) {
        outer.StopDown(j);
    }
    int32_t m = std::min(s.start, outer.Current().start);
    int32_t o = std::max(s.end, outer.Current().end);

    LeanWalk cut = Walk(s);
    for (int32_t j = seg.bottom + 1; j <= std::min(b1 + zoneBands, bandCount - 1); ++j) {
        cut.HoldDown(j - 1);
        const SideCutRules rules{t.rightOnLean != 0, t.leftOnLean != 0, kAnyRunWidth, j <= b1};
        CutNeighbourRuns(RunsInBand(input->moving, j), cut.Current(), s, rules, m, o);
    }

    int32_t d = s.start;
    int32_t e = s.end;
    int32_t n = 0;
    LeanWalk w = Walk(s);
    for (int32_t j = seg.bottom + 1; j <= b1; ++j) {
        w.HoldDown(j - 1);
        const Span window = SideWindow(w.Current(), m, o);
        for (const BandRun& r : RunsInBand(input->moving, j)) {
            if (LabelOver(input->moving, j, r.start, r.end) != 1 &&
                WidensSpan(r, window, Span{d, e})) {
                WidenSpan(r, window, d, e);
            }
        }
        n += AnyRunOver(RunsInBand(input->posEdgeWeak, j), window) ? 1 : 0;
    }
    seg1.edgeEvidence = n;
    seg1.bottomLeft = d;
    seg1.bottomRight = e;
    seg1.left = std::min(seg1.left, d);
    seg1.right = std::max(seg1.right, e);
}

// Segment 1 only, recorded completely (its span at every band, no evidence), so that the close
// step reads this segment's window and a merge adds no evidence counted before.
void C_VehicleTracker::FindNextSegmentNear(VehicleTarget& t) const {
    SearchSegmentsNear(t, true);
}

void C_VehicleTracker::FindNextSegmentFar(VehicleTarget& t) const {
    const TargetSegment& seg = t.segments[0];
    SearchSegmentsFar(t, Span{seg.left, seg.right}, true);
}

// A band is bridged when a moving or strong vertical edge stands in the columns of the walked span
// and segment 1, widened by a margin.
bool C_VehicleTracker::Bridged(int32_t band, Span walked, const TargetSegment& seg1) const {
    const int32_t c0 = std::max(walked.start, seg1.left) - kBridgeMargin;
    const int32_t c1 = std::min(walked.end, seg1.right) + kBridgeMargin;
    return AnyEdge(input->vertMoving, band, c0, c1) || AnyEdge(input->vertStrong, band, c0, c1);
}

// A band mask is set in some column c0..c1 of a band; columns off the grid hold no edges.
bool C_VehicleTracker::AnyEdge(const int32_t* mask, int32_t band, int32_t c0, int32_t c1) const {
    AssertBand(band);
    const int32_t* row = mask + int64_t{band} * gridWidth;
    for (int32_t c = std::max(c0, 0); c <= std::min(c1, gridWidth - 1); ++c) {
        if (row[c] != 0) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::CloseOrMergeNear(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    const TargetSegment& seg1 = t.segments[1];
    LeanWalk w = Walk(Span{seg.topLeft, seg.topRight});
    for (int32_t j = seg.top - 1; j >= seg1.bottom + 1; --j) {
        w.HoldUp(j + 1);
        if (!Bridged(j, w.Current(), seg1)) {
            return true;
        }
    }
    seg.edgeEvidence += seg1.edgeEvidence;
    seg.length += seg.top - seg1.top;
    seg.lengthExact += seg.top - seg1.top;
    seg.top = seg1.top;
    seg.topLeft = std::min(seg.topLeft, seg1.topLeft);
    seg.topRight = std::max(seg.topRight, seg1.topRight);
    seg.left = std::min(seg.left, seg.topLeft);
    seg.right = std::max(seg.right, seg.topRight);
    return false;
}

bool C_VehicleTracker::CloseOrMergeFar(VehicleTarget& t) const {
    TargetSegment& seg = t.segments[0];
    const TargetSegment& seg1 = t.segments[1];
    LeanWalk w = Walk(Span{seg.bottomLeft, seg.bottomRight});
    for (int32_t j = seg.bottom + 1; j <= seg1.top - 1; ++j) {
        w.HoldDown(j - 1);
        if (!Bridged(j, w.Current(), seg1)) {
            return true;
        }
    }
    seg.edgeEvidence += seg1.edgeEvidence;
    seg.length += seg1.bottom - seg.bottom;
    seg.lengthExact += seg1.bottom - seg.bottom;
    seg.bottom = seg1.bottom;
    seg.bottomLeft = std::min(seg.bottomLeft, seg1.bottomLeft);
    seg.bottomRight = std::max(seg.bottomRight, seg1.bottomRight);
    seg.left = std::min(seg.left, seg.bottomLeft);
    seg.right = std::max(seg.right, seg.bottomRight);
    return false;
}

// A moving run that covers one end of the span pushes that end past it.
void C_VehicleTracker::TrimSpanByMovingRuns(int32_t& x0, int32_t& x1, int32_t b0,
                                            int32_t b1) const {
    int32_t l = x0;
    int32_t r = x1;
    for (int32_t b = b0; b <= b1; ++b) {
        for (const BandRun& run : RunsInBand(input->moving, b)) {
            if (Overlap(run, l, r) <= 0) {
                continue;
            }
            if (run.start >= l && run.end >= r) {
                r = run.start - kTrimMargin;
            } else if (run.start <= l && run.end <= r) {
                l = run.end + kTrimMargin;
            }
        }
    }
    x0 = l;
    x1 = std::max(r, l);
}

// Every band b0..b1 holds a weak vertical edge in the columns x0..x1.
bool C_VehicleTracker::WeakEdgesInAllBands(int32_t x0, int32_t x1, int32_t b0, int32_t b1) const {
    int32_t count = 0;
    for (int32_t b = b0; b <= b1; ++b) {
        count += AnyEdge(input->vertWeak, b, x0, x1) ? 1 : 0;
    }
    return count == b1 - b0 + 1;
}

bool C_VehicleTracker::TestWaitFar(const VehicleTarget& t) const {
    const TargetSegment& seg = t.segments[0];
    int32_t x0 = seg.left;
    int32_t x1 = seg.right;
    TrimSpanByMovingRuns(x0, x1, seg.bottom + 1, nearFirstBand);
    return WeakEdgesInAllBands(x0, x1, seg.bottom + 1, nearFirstBand);
}

void C_VehicleTracker::ExtendSpanNear(VehicleTarget& t) const {
    ExtendSpan(t, input->negEdge, t.segments[0].bottom, nearLastBand, 1);
}

void C_VehicleTracker::ExtendSpanFar(VehicleTarget& t) const {
    ExtendSpan(t, input->posEdge, t.segments[0].top, farFirstBand, -1);
}

// Band by band from `first` to `last` (step +1 or -1), the edge runs that share enough of the span
// widen it from the first to the last of them; the target keeps what reaches beyond its own span.
void C_VehicleTracker::ExtendSpan(VehicleTarget& t, const BandRunList& edges, int32_t first,
                                  int32_t last, int32_t step) const {
    const TargetSegment& seg = t.segments[0];
    int32_t h = seg.left;
    int32_t l = seg.right;
    for (int32_t b = first; (last - b) * step >= 0; b += step) {
        const std::span<const BandRun> runs = RunsInBand(edges, b);
        const auto matches = [&, h0 = h, l0 = l](const BandRun& r) {
            return Overlap(r, h0, l0) > kExtendOverlap;
        };
        const auto firstMatch = std::find_if(runs.begin(), runs.end(), matches);
        if (firstMatch == runs.end()) {
            continue;
        }
        const auto lastMatch = std::find_if(runs.rbegin(), runs.rend(), matches);
        h = std::min(h, firstMatch->start);
        l = std::max(l, lastMatch->end);
    }
    if (h < seg.left) {
        t.extLeft = h;
    }
    if (l > seg.right) {
        t.extRight = l;
    }
}
