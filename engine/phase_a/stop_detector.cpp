/*
 * Finds moving runs that halted over strong edges of their own label and turns them into stop
 * regions. Each analysed frame needs SetInput, then UpdateCandidates, UpdateRegions and GetStops,
 * in that order. Candidates come from the previous frame's moving runs checked against the current
 * strong runs, and they age in blocks of 50 calls. A candidate whose block was still enough is
 * marked stopped. A stopped candidate over free columns opens a region. GetStops reports that
 * region only in the call that opened it, and only when strong edges support it. The region then
 * lives while candidates overlap it and ages out after 300 calls without them.
 */
#include "engine/phase_a/stop_detector.h"

#include <algorithm>
#include <new>

#include "engine/phase_a/span_overlap.h"

namespace {

constexpr int32_t kFirstCandidateBand = 4;
constexpr int32_t kLastCandidateBand = 19;
constexpr int32_t kLabels = 2;
constexpr int32_t kBlockFrames = 50;
constexpr int32_t kStillFramesToStop = 40;
constexpr int32_t kRegionWidening = 10;
constexpr int32_t kRegionLifetime = 300;
constexpr int32_t kColumnFactor = 2;  // plane columns per half-grid column
constexpr int32_t kRowFactor = 8;     // plane rows per band

// A gap of at most 7 columns still counts as near.
bool Near(const BandRun& run, int32_t x0, int32_t x1) {
    // Example: a run over 10..20 against 28..30 gives 20 - 28 + 1 = -7, which is near; against
    // 29..30 it gives -8, which is not.
    return Overlap(run.start, run.end, x0, x1) > -8;
}

}  // namespace

C_StopDetector::~C_StopDetector() {
    Free();
}

bool C_StopDetector::Init(int32_t width, int32_t height) {
    Free();
    // Only grids four rows deep per band are accepted.
    if (width < 8 || height != 4 * kBandRowCount) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_boxes = StopBoxList{};
    if (!m_previousMoving.Allocate(width)) {
        Free();
        return false;
    }
    try {
        const int32_t candidateBands = kLastCandidateBand - kFirstCandidateBand + 1;
        // Band 4..19 is 16 bands, times two labels, times one candidate per column.
        // CreateCandidates checks this capacity as its cap.
        m_candidates.reserve(static_cast<size_t>(candidateBands) * kLabels * width);
        m_regions.reserve(width);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    return true;
}

void C_StopDetector::Free() {
    // Swapping with empty vectors gives back their storage. With capacity zero, CreateCandidates
    // and UpdateRegions add nothing until Init reserves again.
    std::vector<StopCandidate>().swap(m_candidates);
    std::vector<StopRegion>().swap(m_regions);
    m_previousMoving.Free();
    m_current = LabelledRunLists{};
    m_boxes = StopBoxList{};
    m_width = 0;
    m_height = 0;
}

bool C_StopDetector::NearMovingInBands(int32_t first, int32_t last, int32_t x0, int32_t x1) const {
    const BandRunList& moving = m_current.moving;
    for (int32_t b = std::max(first, 0); b <= std::min(last, kBandRowCount - 1); ++b) {
        const BandRun* runs = moving.Row(b);
        // Any run in any band of the clamped range makes the span near.
        for (int32_t i = 0; i < moving.count[b]; ++i) {
            if (Near(runs[i], x0, x1)) {
                return true;
            }
        }
    }
    return false;
}

// Looks further ahead in the run's travel direction than behind it.
bool C_StopDetector::NearMovingAhead(int32_t band, int32_t x0, int32_t x1, int32_t label) const {
    // Label 1 searches five bands above and four below; label 2 does the reverse.
    return label == 1 ? NearMovingInBands(band - 4, band + 5, x0, x1)
                      : NearMovingInBands(band - 5, band + 4, x0, x1);
}

bool C_StopDetector::NearMovingStill(int32_t band, int32_t x0, int32_t x1) const {
    // Example: band 10 searches bands 7 to 12, unless the grid ends earlier.
    return NearMovingInBands(band - 3, std::min(band + 3, kBandRowCount - 1) - 1, x0, x1);
}

bool C_StopDetector::StrongSameLabel(int32_t band, int32_t x0, int32_t x1, int32_t label) const {
    const BandRunList& strong = m_current.strong;
    const BandRun* runs = strong.Row(band);
    for (int32_t i = 0; i < strong.count[band]; ++i) {
        const BandRun& run = runs[i];
        const int32_t o = Overlap(run.start, run.end, x0, x1);
        // The overlap must cover at least half of each width, with integer halving. Example: a
        // span of 10..20 (half 5) against a run of 14..30 (half 8) overlaps by 7, so it fails.
        if (run.label == label && o >= (x1 - x0) / 2 && o >= (run.end - run.start) / 2) {
            return true;
        }
    }
    return false;
}

bool C_StopDetector::StrongSupport(int32_t band, int32_t x0, int32_t x1) const {
    const BandRunList& strong = m_current.strong;
    int32_t supported = 0;
    for (int32_t b = band - 2; b <= band + 2; ++b) {
        const BandRun* runs = strong.Row(b);
        for (int32_t i = 0; i < strong.count[b]; ++i) {
            // An overlap of 0 means the run and the span touch, and that counts too. The break
            // makes each band count once, so two of the five bands must hold a strong run.
            if (Overlap(runs[i].start, runs[i].end, x0, x1) >= 0) {
                ++supported;
                break;
            }
        }
    }
    return supported >= 2;
}

void C_StopDetector::UpdateCandidates() {
    // Creating before ageing lets the seen flag skip a new candidate's first ageing. Copying last
    // makes the next call compare against this frame's moving runs.
    CreateCandidates();
    AgeCandidates();
    CopyBandRuns(m_current.moving, m_previousMoving.List());
}

void C_StopDetector::CreateCandidates() {
    const BandRunList& previous = m_previousMoving.List();
    for (int32_t b = kFirstCandidateBand; b <= kLastCandidateBand; ++b) {
        const BandRun* runs = previous.Row(b);
        for (int32_t i = 0; i < previous.count[b]; ++i) {
            const BandRun& run = runs[i];
            // A run stays a candidate only if it has a label, no current moving run lies near it
            // ahead, and a strong run of its own label holds its place.
            if (run.label == 0 || NearMovingAhead(b, run.start, run.end, run.label) ||
                !StrongSameLabel(b, run.start, run.end, run.label)) {
                continue;
            }
            // Skipping runs that overlap a candidate of the same band and label keeps those
            // candidates disjoint.
            const bool known =
                std::any_of(m_candidates.begin(), m_candidates.end(), [&](const StopCandidate& c) {
                    return c.label == run.label && c.band == b &&
                           Overlap(c.x0, c.x1, run.start, run.end) >= 1;
                });
            // The reserved room only runs out on runs outside the grid's columns.
            if (!known && m_candidates.size() < m_candidates.capacity()) {
                // Creation counts as one frame and as one still frame.
                m_candidates.push_back(StopCandidate{b, run.start, run.end, 1, 1, run.label, 1, 0});
            }
        }
    }
}

// Counts still calls in blocks of 50: a candidate stays only while every block is still enough.
void C_StopDetector::AgeCandidates() {
    for (auto& c : m_candidates) {
        if (c.seen == 1) {
            c.seen = 0;
        } else {
            ++c.frames;
            if (!NearMovingStill(c.band, c.x0, c.x1) &&
                StrongSameLabel(c.band, c.x0, c.x1, c.label)) {
                ++c.still;
            }
        }
        // Example: a new candidate starts at frames 1 and still 1, so it needs 39 still calls
        // among the next 49 to stop. A stopped candidate then starts a fresh block from zero.
        if (c.frames >= kBlockFrames && c.still >= kStillFramesToStop) {
            c.stopped = 1;
            c.frames = 0;
            c.still = 0;
        }
    }
    // A block that ended without enough still calls removes its candidate. Stopped ones were reset
    // above, so they stay.
    std::erase_if(m_candidates, [](const StopCandidate& c) { return c.frames >= kBlockFrames; });
}

void C_StopDetector::UpdateRegions() {
    for (auto& region : m_regions) {
        if (region.state == kStopRegionNew) {
            // A region opened in the last call is widened by 10 columns on each side, clamped to
            // the grid, and made quiet. This is why it is reported only once.
            region.x0 = std::max(region.x0 - kRegionWidening, 0);
            region.x1 = std::min(region.x1 + kRegionWidening, m_width - 1);
            region.state = kStopRegionQuiet;
        }
        region.refreshed = 0;
    }
    for (const auto& c : m_candidates) {
        // Only the first overlapping region is refreshed, and ageing regions count as overlapping
        // too.
        auto over = std::find_if(m_regions.begin(), m_regions.end(), [&](const StopRegion& r) {
            return Overlap(r.x0, r.x1, c.x0, c.x1) >= 1;
        });
        if (over != m_regions.end()) {
            over->refreshed = 1;
        } else if (c.stopped == 1 && m_regions.size() < m_regions.capacity()) {
            // Strong support in two of the five bands around the candidate makes the region
            // reported. Otherwise it opens quiet and is never reported.
            const int32_t state =
                StrongSupport(c.band, c.x0, c.x1) ? kStopRegionNew : kStopRegionQuiet;
            m_regions.push_back(StopRegion{c.x0, c.x1, std::max(c.band - 2, 0),
                                           std::min(c.band + 2, kBandRowCount - 1), state, 1, 0});
        }
    }
    // An ageing region is never revived; it still blocks new regions over its columns.
    size_t kept = 0;
    for (StopRegion region : m_regions) {
        // A new or quiet region that no candidate refreshed starts ageing at age 1.
        if (region.refreshed == 0 && region.state != kStopRegionAgeing) {
            region.state = kStopRegionAgeing;
            region.age = 1;
        }
        if (region.state == kStopRegionAgeing) {
            // Removed once it has spent 300 calls ageing. The copy-down keeps the remaining
            // regions in order.
            if (region.age >= kRegionLifetime) {
                continue;
            }
            ++region.age;
        }
        m_regions[kept++] = region;
    }
    m_regions.resize(kept);
}

void C_StopDetector::GetStops(const StopBoxList** out) {
    m_boxes.count = 0;
    for (const auto& region : m_regions) {
        // At most 10 boxes are handed out; further new regions go unreported.
        if (region.state != kStopRegionNew || m_boxes.count == kMaxStopBoxes) {
            continue;
        }
        // Band b covers plane rows 8b..8b+7. Example: bands 3..7 with columns 5..9 give rows
        // 24..63 and plane columns 10..18.
        m_boxes.boxes[m_boxes.count++] =
            StopBox{kRowFactor * region.firstBand, kRowFactor * (region.lastBand + 1) - 1,
                    kColumnFactor * region.x0, kColumnFactor * region.x1};
    }
    *out = &m_boxes;
}
