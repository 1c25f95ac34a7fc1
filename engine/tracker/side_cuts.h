// The window in which a target's side is looked for beyond its moving end, and the cuts that
// keep it off a neighbouring vehicle: shared by the front steps and the segment refinement.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/phase_a/band_runs.h"
#include "engine/tracker/tracker_geometry.h"

// The walked span of a band kept inside the outer limits [m, o].
inline Span SideWindow(Span walked, int32_t m, int32_t o) {
    return {std::max(walked.start, m), std::min(walked.end, o)};
}

// No width limit for a run that cuts a side.
inline constexpr int32_t kAnyRunWidth = std::numeric_limits<int32_t>::min();

// Which sides may be cut and how.
struct SideCutRules {
    bool cutLeft;  // the side that follows the lean is cut
    bool cutRight;
    int32_t rightMinWidth;  // a run must be wider than this to cut the right side
    bool withinReach;       // the band lies within the bands the target reaches now
};

// A run of a band that reaches past a side of the window while sharing little of it belongs to a
// neighbour: the outer limit of that side moves to the run's near end when the run lies wholly
// beside the target's span s, else (within reach) to the window's edge. The window is taken anew
// for each run, before its tests.
inline void CutNeighbourRuns(std::span<const BandRun> runs, Span walked, Span s,
                             const SideCutRules& rules, int32_t& m, int32_t& o) {
    for (const BandRun& r : runs) {
        const Span window = SideWindow(walked, m, o);
        const int32_t ov = Overlap(r, window.start, window.end);
        if (ov <= 0) {
            continue;
        }
        const bool small = ov < (3 * Width(r.start, r.end)) / 4;
        if (rules.cutRight && r.end > window.end && small &&
            Width(r.start, r.end) > rules.rightMinWidth) {
            if (r.start > s.end) {
                o = r.start;
            } else if (rules.withinReach) {
                o = window.end;
            }
        }
        if (rules.cutLeft && r.start < window.start && small) {
            if (r.end < s.start) {
                m = r.end;
            } else if (rules.withinReach) {
                m = window.start;
            }
        }
    }
}

// A run of the band shares a column with [x0, x1].
inline bool AnyRunOver(std::span<const BandRun> runs, Span span) {
    return std::any_of(runs.begin(), runs.end(),
                       [&](const BandRun& r) { return Overlap(r, span.start, span.end) > 0; });
}

// A run widens the span [d, e] found so far when it covers most of itself or of the window and
// lies at most 4 columns beside [d, e].
inline bool WidensSpan(const BandRun& r, Span window, Span found) {
    const int32_t ov = Overlap(r, window.start, window.end);
    return (ov > HalfDiv(r.start, r.end) || ov > HalfDiv(window.start, window.end)) &&
           Overlap(r, found.start, found.end) > -4;
}

// Widens [d, e] by the part of the run inside the window.
inline void WidenSpan(const BandRun& r, Span window, int32_t& d, int32_t& e) {
    d = std::min(d, std::max(r.start, window.start));
    e = std::max(e, std::min(r.end, window.end));
}
