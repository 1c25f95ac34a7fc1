#include "engine/phase_a/headlight_tracker.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <new>

#include "engine/phase_a/edge_threshold_bits.h"
#include "engine/phase_a/span_overlap.h"

namespace {

constexpr int16_t kEdgeThreshold = 1500;
constexpr int32_t kSpread = 4;
constexpr int32_t kMinLampDistance = 11;
constexpr int32_t kMaxLampDistance = 15;
constexpr int32_t kFirstNearBand = 19;
constexpr int32_t kLastStartBand = 18;
// The outermost band rows yield no light runs.
constexpr int32_t kFirstRunBand = 1;
constexpr int32_t kLastRunBand = C_HeadlightTracker::kBands - 2;

// Rows of the column masks and of the work rows.
constexpr int32_t kRightSpreadSources = 0;  // columns whose positive vertical edges spread
constexpr int32_t kLeftSpreadSources = 1;   // columns whose negative vertical edges spread
constexpr int32_t kRunColumns = 2;          // columns off the two border columns on each side
constexpr int32_t kMaskRows = 3;
constexpr int32_t kSpotRow = 0;
constexpr int32_t kCellRow = 1;
constexpr int32_t kCellAboveRow = 2;
constexpr int32_t kChainedRow = 3;
constexpr int32_t kWorkRows = 4;

int32_t SaturatingIncrement(int32_t value) {
    return value == INT32_MAX ? value : value + 1;
}

// Finds the runs of a band row that meet a span of columns, for spans visited from left to right.
// The runs are disjoint and in column order, so those meeting a span are consecutive, from the
// first run ending at or after the span's first column up to the last run starting at or before
// its last column, and that first run never lies left of the first for an earlier span.
class RunCursor {
public:
    RunCursor() = default;
    RunCursor(LightRun* runs, int32_t count) : m_first(runs), m_end(runs + count) {}
    // The first run ending at or after column; column never falls from call to call.
    LightRun* FirstEndingAtOrAfter(int32_t column) {
        while (m_first != m_end && m_first->end < column) {
            ++m_first;
        }
        return m_first;
    }
    const LightRun* End() const { return m_end; }

private:
    LightRun* m_first = nullptr;
    LightRun* m_end = nullptr;
};

}  // namespace

void LightRunRows::Allocate(int32_t bands, int32_t room) {
    m_room = room;
    m_counts.assign(bands, 0);
    m_runs.assign(static_cast<size_t>(bands) * room, LightRun{});
}

// Swapping with an empty vector returns the memory; assigning {} would keep the capacity.
void LightRunRows::Release() {
    m_room = 0;
    std::vector<int32_t>().swap(m_counts);
    std::vector<LightRun>().swap(m_runs);
}

bool C_HeadlightTracker::Init(int32_t width, int32_t height) {
    Free();
    if (width < 2 * kSpread || height != 4 * kBands) {
        return false;
    }
    m_width = width;
    m_height = height;
    try {
        for (auto* edges : {&m_cPos, &m_cNeg, &m_bPos, &m_bNeg}) {
            edges->Allocate(width, height);
        }
        m_columnMasks.Allocate(width, kMaskRows);
        m_workRows.Allocate(width, kWorkRows);
        // Light runs are separated by an empty cell and kept off the two border columns on
        // each side, so a band row holds at most (width - 3) / 2 of them; a pair takes two runs.
        m_runs.Allocate(kBands, width / 2);
        m_pairs.Allocate(kBands, width / 4);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    // Edges in the outermost kSpread columns do not spread towards the border beyond them.
    SetColumns(m_columnMasks.Row(kRightSpreadSources), kSpread, width - 1);
    SetColumns(m_columnMasks.Row(kLeftSpreadSources), 0, width - 1 - kSpread);
    SetColumns(m_columnMasks.Row(kRunColumns), 2, width - 3);
    for (auto& track : m_tracks) {
        track = LightTrack{};
    }
    return true;
}

void C_HeadlightTracker::Free() {
    for (auto* bits : {&m_cPos, &m_cNeg, &m_bPos, &m_bNeg, &m_columnMasks, &m_workRows}) {
        bits->Release();
    }
    m_runs.Release();
    m_pairs.Release();
    m_width = 0;
    m_height = 0;
}

bool C_HeadlightTracker::HoldsBuffers() const {
    for (const auto* bits : {&m_cPos, &m_cNeg, &m_bPos, &m_bNeg, &m_columnMasks, &m_workRows}) {
        if (bits->Empty()) {
            return false;
        }
    }
    return !m_runs.Empty() && !m_pairs.Empty();
}

void C_HeadlightTracker::Process(const HeadlightInput* input) {
    FindLightRuns(*input);
    SuppressCloseRuns();
    SuppressReflections();
    PairLights();
    UpdateLightTracks();
    StartLightTracks();
}

// Light runs are the runs of band-row cells holding a lamp of a pair: a spot in any of the band
// row's four rows with another spot 11 to 15 columns away on either side.
void C_HeadlightTracker::FindLightRuns(const HeadlightInput& input) {
    for (int32_t r = 0; r < m_height; ++r) {
        ThresholdEdgeRow(input.halfC + r * m_width, m_width, kEdgeThreshold, m_cPos.Row(r),
                         m_cNeg.Row(r));
    }
    for (int32_t r = 4 * kFirstRunBand; r < 4 * (kLastRunBand + 1); ++r) {
        ThresholdEdgeRow(input.halfB + r * m_width, m_width, kEdgeThreshold, m_bPos.Row(r),
                         m_bNeg.Row(r));
    }
    const int32_t words = m_workRows.Words();
    uint64_t* spots = m_workRows.Row(kSpotRow);
    uint64_t* cells = m_workRows.Row(kCellRow);
    uint64_t* cellsAbove = m_workRows.Row(kCellAboveRow);
    uint64_t* chained = m_workRows.Row(kChainedRow);
    const uint64_t* runColumns = m_columnMasks.Row(kRunColumns);
    m_runs.Clear(0);
    m_runs.Clear(kBands - 1);
    std::fill(cellsAbove, cellsAbove + words, uint64_t{0});  // the band row above the first
    for (int32_t b = kFirstRunBand; b <= kLastRunBand; ++b) {
        std::fill(cells, cells + words, uint64_t{0});
        for (int32_t r = 4 * b; r < 4 * b + 4; ++r) {
            MarkSpots(r, spots);
            for (int32_t w = 0; w < words; ++w) {
                uint64_t partners = 0;
#pragma GCC unroll 8
                for (int32_t d = kMinLampDistance; d <= kMaxLampDistance; ++d) {
                    partners |= ShiftTowardsStart(spots[w], spots[w + 1], d) |
                                ShiftTowardsEnd(spots[w - 1], spots[w], d);
                }
                cells[w] |= spots[w] & partners;
            }
        }
        for (int32_t w = 0; w < words; ++w) {
            cells[w] &= runColumns[w];
        }
        // Of a chain of runs over consecutive band rows only the one in the lowest row stays
        // free: a run is taken when it meets the columns from five left of a run in the band row
        // above to four right of it.
        for (int32_t w = 0; w < words; ++w) {
            uint64_t near = cellsAbove[w];
#pragma GCC unroll 8
            for (int32_t k = 1; k <= 5; ++k) {
                near |= ShiftTowardsStart(cellsAbove[w], cellsAbove[w + 1], k);
            }
#pragma GCC unroll 8
            for (int32_t k = 1; k <= 4; ++k) {
                near |= ShiftTowardsEnd(cellsAbove[w - 1], cellsAbove[w], k);
            }
            chained[w] = near;
        }
        ExtractLightRuns(b, cells, chained);
        std::swap(cells, cellsAbove);
    }
}

// A spot lies between strong horizontal edges, of the threshold's sign in it or up to kSpread
// rows below and of the opposite sign in it or up to kSpread rows above, and between strong
// vertical edges likewise up to kSpread columns right and left. Rows of the run bands are far
// enough from the top and bottom that all those rows exist. The short loops here and in
// FindLightRuns are unrolled so that every shift is by a constant.
void C_HeadlightTracker::MarkSpots(int32_t row, uint64_t* spots) {
    const uint64_t* rightSources = m_columnMasks.Row(kRightSpreadSources);
    const uint64_t* leftSources = m_columnMasks.Row(kLeftSpreadSources);
    const uint64_t* bPos = m_bPos.Row(row);
    const uint64_t* bNeg = m_bNeg.Row(row);
    const uint64_t* cPos[kSpread + 1];
    const uint64_t* cNeg[kSpread + 1];
    for (int32_t k = 0; k <= kSpread; ++k) {
        cPos[k] = m_cPos.Row(row + k);
        cNeg[k] = m_cNeg.Row(row - k);
    }
    for (int32_t w = 0; w < m_workRows.Words(); ++w) {
        uint64_t positiveBelow = 0;
        uint64_t negativeAbove = 0;
#pragma GCC unroll 8
        for (int32_t k = 0; k <= kSpread; ++k) {
            positiveBelow |= cPos[k][w];
            negativeAbove |= cNeg[k][w];
        }
        const uint64_t rightSource = bPos[w] & rightSources[w];
        const uint64_t nextRightSource = bPos[w + 1] & rightSources[w + 1];
        const uint64_t leftSource = bNeg[w] & leftSources[w];
        const uint64_t previousLeftSource = bNeg[w - 1] & leftSources[w - 1];
        uint64_t positiveRight = bPos[w];
        uint64_t negativeLeft = bNeg[w];
#pragma GCC unroll 8
        for (int32_t k = 1; k <= kSpread; ++k) {
            positiveRight |= ShiftTowardsStart(rightSource, nextRightSource, k);
            negativeLeft |= ShiftTowardsEnd(previousLeftSource, leftSource, k);
        }
        spots[w] = positiveBelow & negativeAbove & positiveRight & negativeLeft;
    }
}

// A run starts at a set cell with a clear one on its left and ends at a set cell with a clear one
// on its right. Starts and ends both come in column order, one of each per run. A run meeting a
// chained column is taken.
void C_HeadlightTracker::ExtractLightRuns(int32_t band, const uint64_t* cells,
                                          const uint64_t* chained) {
    m_runs.Clear(band);
    LightRun* runs = m_runs.Row(band);
    int32_t ended = 0;
    for (int32_t w = 0; w < m_workRows.Words(); ++w) {
        const int32_t column = w * kColumnsPerWord;
        uint64_t starts = cells[w] & ~ShiftTowardsEnd(cells[w - 1], cells[w], 1);
        uint64_t ends = cells[w] & ~ShiftTowardsStart(cells[w], cells[w + 1], 1);
        for (; starts != 0; starts &= starts - 1) {
            const int32_t start = column + std::countr_zero(starts);
            m_runs.Append(band, start, start);  // the end follows
        }
        for (; ends != 0; ends &= ends - 1) {
            LightRun& run = runs[ended++];
            run.end = column + std::countr_zero(ends);
            run.used = AnyColumnSet(chained, run.start, run.end) ? 1 : 0;
        }
    }
}

void C_HeadlightTracker::SuppressCloseRuns() {
    // Of two runs with centres at most 10 columns apart, the wider one stays.
    for (int32_t b = 0; b < kBands; ++b) {
        LightRun* runs = m_runs.Row(b);
        const int32_t count = m_runs.Count(b);
        for (int32_t j = 0; j + 1 < count; ++j) {
            if (runs[j].used != 0) {
                continue;
            }
            const int32_t centre = runs[j].start + runs[j].end;
            for (int32_t k = j + 1; k < count && (runs[k].start + runs[k].end) - centre <= 20;
                 ++k) {
                if (runs[k].used != 0) {
                    continue;
                }
                if (runs[k].end - runs[k].start > runs[j].end - runs[j].start) {
                    runs[j].used = 1;
                    break;
                }
                runs[k].used = 1;
            }
        }
    }
}

bool C_HeadlightTracker::CountedTrackNear(int32_t start, int32_t end) const {
    for (const auto& track : m_tracks) {
        if (track.counted == 1 && Overlap(start - 2, end + 2, track.x0, track.x1) >= 0) {
            return true;
        }
    }
    return false;
}

void C_HeadlightTracker::SuppressReflections() {
    // A lamp's reflection on the road lies just beyond it; near the camera a confirmed pair
    // decides which of the two is the lamp. A free run within three columns of the lamp in any of
    // the five band rows above counts; the decision is the same for every such run of one lamp.
    constexpr int32_t kReach = 5;  // band rows above a lamp that may hold its reflection
    for (int32_t lower = kBands - 1; lower >= 1; --lower) {
        const int32_t reach = std::min(lower, kReach);
        RunCursor above[kReach];
        for (int32_t d = 0; d < reach; ++d) {
            above[d] = RunCursor(m_runs.Row(lower - 1 - d), m_runs.Count(lower - 1 - d));
        }
        LightRun* lowerRuns = m_runs.Row(lower);
        for (int32_t s = 0; s < m_runs.Count(lower); ++s) {
            LightRun& lamp = lowerRuns[s];
            if (lamp.used != 0) {
                continue;
            }
            int32_t lampStays = lower < kFirstNearBand ? 1 : -1;  // -1: not yet decided
            for (int32_t d = 0; d < reach; ++d) {
                for (LightRun* other = above[d].FirstEndingAtOrAfter(lamp.start - 3);
                     other != above[d].End() && other->start <= lamp.end + 3; ++other) {
                    if (other->used != 0) {
                        continue;
                    }
                    if (lampStays < 0) {
                        lampStays = CountedTrackNear(lamp.start, lamp.end) ? 1 : 0;
                    }
                    if (lampStays != 0) {
                        other->used = 1;
                    } else {
                        lamp.used = 1;
                    }
                }
            }
        }
    }
}

void C_HeadlightTracker::PairLights() {
    for (int32_t b = 0; b < kBands; ++b) {
        m_pairs.Clear(b);
        const LightRun* runs = m_runs.Row(b);
        const int32_t count = m_runs.Count(b);
        int32_t j = 0;
        while (j + 1 < count) {
            if (runs[j].used != 0) {
                ++j;
                continue;
            }
            int32_t partner = -1;
            const int32_t centre = runs[j].start + runs[j].end;
            for (int32_t k = j + 1; k < count && (runs[k].start + runs[k].end) - centre <= 32;
                 ++k) {
                if (runs[k].used == 0) {
                    partner = k;
                    break;
                }
            }
            if (partner < 0) {
                ++j;
                continue;
            }
            m_pairs.Append(b, runs[j].start, runs[partner].end);
            j = partner + 1;
        }
    }
}

bool C_HeadlightTracker::FindHit(LightTrack& track) {
    auto search = [&](int32_t band, int32_t minOverlap) {
        LightRun* pairs = m_pairs.Row(band);
        for (int32_t p = 0; p < m_pairs.Count(band); ++p) {
            if (pairs[p].used == 0 &&
                Overlap(pairs[p].start, pairs[p].end, track.x0, track.x1) > minOverlap) {
                return &pairs[p];
            }
        }
        return static_cast<LightRun*>(nullptr);
    };
    LightRun* hit = nullptr;
    int32_t hitBand = 0;
    for (int32_t b = track.band; b <= std::min(track.band + 4, kBands - 1) && !hit; ++b) {
        hit = search(b, 9);
        hitBand = b;
    }
    if (!hit && track.band > 0) {
        for (int32_t b = track.band - 1; b >= std::max(track.band - 5, 1) && !hit; --b) {
            hit = search(b, 5);
            hitBand = b;
        }
    }
    if (!hit) {
        return false;
    }
    track.hits = SaturatingIncrement(track.hits);
    track.frames = SaturatingIncrement(track.frames);
    track.x0 = hit->start;
    track.x1 = hit->end;
    track.band = track.lastBand = hitBand;
    track.misses = 0;
    hit->used = 1;
    return true;
}

void C_HeadlightTracker::UpdateLightTracks() {
    for (auto& track : m_tracks) {
        if (track.active == 0) {
            continue;
        }
        if (!FindHit(track)) {
            ++track.misses;
            track.velocity =
                track.frames == 0 ? 0 : (track.lastBand - track.startBand) / track.frames;
            track.band += track.velocity;
            track.frames = SaturatingIncrement(track.frames);
            track.lastBand = track.band;
            if (track.band > kBands - 1 || track.band < 0) {
                track.active = 0;
            }
        }
        if (track.misses > 2) {
            track.active = 0;
        }
    }
}

void C_HeadlightTracker::StartLightTracks() {
    int32_t next = 0;
    for (int32_t b = 0; b <= kLastStartBand; ++b) {
        const LightRun* pairs = m_pairs.Row(b);
        for (int32_t p = 0; p < m_pairs.Count(b); ++p) {
            if (pairs[p].used != 0) {
                continue;
            }
            while (next < kTrackCount && m_tracks[next].active != 0) {
                ++next;
            }
            if (next == kTrackCount) {
                return;
            }
            m_tracks[next] = LightTrack{pairs[p].start, pairs[p].end, b, 0, 1, 0, 1, 1, b, b, 0};
        }
    }
}

void C_HeadlightTracker::GetResults(LightPositions* out) {
    out->count = 0;
    for (auto& track : m_tracks) {
        track.counted = 0;
        if (track.active == 0 || track.hits <= 2) {
            continue;
        }
        // Both factors in 64 bits: frames saturates at the top of the int32 range.
        const int64_t halfFrames = 2 * static_cast<int64_t>(track.frames);
        const float speed = halfFrames > 0
                                ? static_cast<float>(8 * (track.lastBand - track.startBand)) /
                                      static_cast<float>(halfFrames)
                                : 0.0f;
        if (track.band >= kFirstNearBand) {
            track.counted = 1;
        }
        if (out->count < kMaxLightPositions) {
            out->entries[out->count++] =
                LightPosition{2 * track.x0, 2 * track.x1, 8 * track.band + 6, speed};
        }
    }
}
