// The geometry every tracker step uses: spans of half-grid columns, their width, half and centre,
// the runs of a band, the direction label over a span, and the walks that carry a span from band
// to band along the lean of vertical objects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/phase_a/band_runs.h"
#include "engine/phase_a/span_overlap.h"

// Inclusive columns of one band.
struct Span {
    int32_t start;
    int32_t end;
};

// One less than the column count.
constexpr int32_t Width(int32_t start, int32_t end) {
    return end - start;
}
// Half the width by arithmetic shift.
constexpr int32_t Half(int32_t start, int32_t end) {
    return (end - start) >> 1;
}
// Half the width by division truncating toward zero, where a step asks for "width / 2".
constexpr int32_t HalfDiv(int32_t start, int32_t end) {
    return (end - start) / 2;
}
constexpr int32_t Centre(int32_t a, int32_t b) {
    return (a + b) >> 1;
}
constexpr int32_t Overlap(const BandRun& run, int32_t start, int32_t end) {
    return Overlap(run.start, run.end, start, end);
}

// The counted runs of one band; none for a band off the grid, so that a scan reaching past the
// first or last band reads nothing outside the list.
inline std::span<const BandRun> RunsOf(const BandRunList& list, int32_t band) {
    if (band < 0 || band >= kBandRowCount) {
        return {};
    }
    return {list.Row(band), static_cast<size_t>(list.count[band])};
}

// Direction label over [x0, x1] in a band: that of the first moving run of the band, in list
// order, that overlaps the span and carries label 1 or 2; 0 when there is none.
inline int32_t LabelOver(const BandRunList& moving, int32_t band, int32_t x0, int32_t x1) {
    for (const BandRun& run : RunsOf(moving, band)) {
        if (run.label != 0 && Overlap(run, x0, x1) > 0) {
            return run.label;
        }
    }
    return 0;
}

// Carries a span from band to band through the lean table (gridWidth entries per band, band
// after band). Going up, from band j to j - 1, each end x becomes x + lean[j][x]; going down, from
// j to j + 1, x - lean[j][x]. A holding step that would bring the left end to 0 or below, or the
// right end to the last column or beyond, leaves the span as it is; a stopping walk ends for good
// at a step that would take an end off the grid. Lookups never leave the table: an end outside
// the grid (a caller's window) reads the nearest column.
class LeanWalk {
public:
    LeanWalk(const int32_t* leanTable, int32_t gridWidth, Span span)
        : m_table(leanTable), m_gridWidth(gridWidth), m_span(span) {}

    Span Current() const { return m_span; }

    void HoldUp(int32_t fromBand) { Hold(Moved(fromBand, +1)); }
    void HoldDown(int32_t fromBand) { Hold(Moved(fromBand, -1)); }
    // False, keeping the span, once a step would leave the grid; every later step then does
    // nothing and answers false too.
    bool StopUp(int32_t fromBand) { return Stop(Moved(fromBand, +1)); }
    bool StopDown(int32_t fromBand) { return Stop(Moved(fromBand, -1)); }

private:
    int32_t Lean(int32_t band, int32_t x) const {
        return m_table[int64_t{band} * m_gridWidth + std::clamp(x, 0, m_gridWidth - 1)];
    }
    Span Moved(int32_t band, int32_t sign) const {
        return {m_span.start + sign * Lean(band, m_span.start),
                m_span.end + sign * Lean(band, m_span.end)};
    }
    void Hold(Span moved) {
        if (moved.start > 0 && moved.end < m_gridWidth - 1) {
            m_span = moved;
        }
    }
    bool Stop(Span moved) {
        if (m_stopped || moved.start < 0 || moved.end > m_gridWidth - 1) {
            m_stopped = true;
            return false;
        }
        m_span = moved;
        return true;
    }

    const int32_t* m_table;
    int32_t m_gridWidth;
    Span m_span;
    bool m_stopped = false;
};
