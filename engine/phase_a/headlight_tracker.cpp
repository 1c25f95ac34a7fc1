#include "engine/phase_a/headlight_tracker.h"

#include <algorithm>
#include <climits>
#include <new>

#include "engine/phase_a/span_overlap.h"
#include "engine/primitives/image_primitives.h"

namespace {

constexpr int16_t kEdgeThreshold = 1500;
constexpr int32_t kSpread = 4;
constexpr int32_t kMinLampDistance = 11;
constexpr int32_t kMaxLampDistance = 15;
constexpr int32_t kFirstNearBand = 19;
constexpr int32_t kLastStartBand = 18;

int32_t SaturatingIncrement(int32_t value) {
    return value == INT32_MAX ? value : value + 1;
}

// Runs of a band row are disjoint and in column order, so their starts, ends and centres all
// rise: the runs within a span of columns are consecutive and the scans stop at the first run
// past it.
LightRun* FirstRunEndingAtOrAfter(LightRun* runs, int32_t count, int32_t column) {
    return std::partition_point(runs, runs + count,
                                [column](const LightRun& run) { return run.end < column; });
}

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
    const size_t pixels = static_cast<size_t>(width) * height;
    try {
        for (auto* mask : {&m_cPos, &m_cNeg, &m_bPos, &m_bNeg, &m_rowSpots, &m_columnSpots,
                           &m_spots, &m_pairSpots}) {
            mask->assign(pixels, 0);
        }
        m_bandImage.assign(static_cast<size_t>(width) * kBands, 0);
        // Light runs are separated by an empty cell and kept off the two border columns on
        // each side, so a band row holds at most (width - 3) / 2 of them; a pair takes two runs.
        m_runs.Allocate(kBands, width / 2);
        m_pairs.Allocate(kBands, width / 4);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    for (auto& track : m_tracks) {
        track = LightTrack{};
    }
    return true;
}

void C_HeadlightTracker::Free() {
    for (auto* mask : {&m_cPos, &m_cNeg, &m_bPos, &m_bNeg, &m_rowSpots, &m_columnSpots, &m_spots,
                       &m_pairSpots}) {
        std::vector<uint8_t>().swap(*mask);
    }
    std::vector<int32_t>().swap(m_bandImage);
    m_runs.Release();
    m_pairs.Release();
    m_width = 0;
    m_height = 0;
}

void C_HeadlightTracker::Process(const HeadlightInput* input) {
    FindLightRuns(*input);
    SuppressChains();
    SuppressReflections();
    PairLights();
    UpdateLightTracks();
    StartLightTracks();
}

void C_HeadlightTracker::FindLightRuns(const HeadlightInput& input) {
    const ImgSize size{m_width, m_height};
    const int32_t step16 = 2 * m_width;
    const int32_t step8 = m_width;
    ImgCompareConst16(input.halfC, step16, kEdgeThreshold, m_cPos.data(), step8, size,
                      ImgCmpGreaterEqual);
    ImgCompareConst16(input.halfC, step16, -kEdgeThreshold, m_cNeg.data(), step8, size,
                      ImgCmpLessEqual);
    ImgCompareConst16(input.halfB, step16, kEdgeThreshold, m_bPos.data(), step8, size,
                      ImgCmpGreaterEqual);
    ImgCompareConst16(input.halfB, step16, -kEdgeThreshold, m_bNeg.data(), step8, size,
                      ImgCmpLessEqual);
    SpreadRows();
    ImgAnd8(m_cPos.data(), step8, m_cNeg.data(), step8, m_rowSpots.data(), step8, size);
    SpreadColumns();
    ImgAnd8(m_bPos.data(), step8, m_bNeg.data(), step8, m_columnSpots.data(), step8, size);
    ImgAnd8(m_rowSpots.data(), step8, m_columnSpots.data(), step8, m_spots.data(), step8, size);
    PairSpots();
    OrBandRows();
    ExtractLightRuns();
}

// Spreads in the direction already visited, so only pixels set before the spreading spread.
void C_HeadlightTracker::SpreadRows() {
    const int32_t a = m_width;
    for (int32_t r = kSpread; r < m_height; ++r) {
        for (int32_t x = 0; x < a; ++x) {
            if (m_cPos[r * a + x] != 0) {
                for (int32_t k = 1; k <= kSpread; ++k) {
                    m_cPos[(r - k) * a + x] = 255;
                }
            }
        }
    }
    for (int32_t r = m_height - 1 - kSpread; r >= 0; --r) {
        for (int32_t x = 0; x < a; ++x) {
            if (m_cNeg[r * a + x] != 0) {
                for (int32_t k = 1; k <= kSpread; ++k) {
                    m_cNeg[(r + k) * a + x] = 255;
                }
            }
        }
    }
}

void C_HeadlightTracker::SpreadColumns() {
    const int32_t a = m_width;
    for (int32_t r = 0; r < m_height; ++r) {
        uint8_t* pos = m_bPos.data() + r * a;
        uint8_t* neg = m_bNeg.data() + r * a;
        for (int32_t x = kSpread; x < a; ++x) {
            if (pos[x] != 0) {
                std::fill(pos + x - kSpread, pos + x, uint8_t{255});
            }
        }
        for (int32_t x = a - 1 - kSpread; x >= 0; --x) {
            if (neg[x] != 0) {
                std::fill(neg + x + 1, neg + x + 1 + kSpread, uint8_t{255});
            }
        }
    }
}

void C_HeadlightTracker::PairSpots() {
    const int32_t a = m_width;
    std::fill(m_pairSpots.begin(), m_pairSpots.end(), uint8_t{0});
    for (int32_t r = 0; r < m_height; ++r) {
        const uint8_t* spots = m_spots.data() + r * a;
        uint8_t* pairs = m_pairSpots.data() + r * a;
        for (int32_t j = 0; j < a; ++j) {
            if (spots[j] == 0) {
                continue;
            }
            for (int32_t d = kMinLampDistance; d <= kMaxLampDistance && j + d < a; ++d) {
                if (spots[j + d] != 0) {
                    pairs[j] = 255;
                    pairs[j + d] = 255;
                }
            }
        }
    }
}

void C_HeadlightTracker::OrBandRows() {
    const int32_t a = m_width;
    for (int32_t b = 0; b < kBands; ++b) {
        int32_t* cells = m_bandImage.data() + b * a;
        for (int32_t x = 0; x < a; ++x) {
            uint8_t any = 0;
            for (int32_t r = 4 * b; r < 4 * b + 4; ++r) {
                any |= m_pairSpots[r * a + x];
            }
            cells[x] = static_cast<int8_t>(any);
        }
    }
}

void C_HeadlightTracker::ExtractLightRuns() {
    const int32_t a = m_width;
    for (int32_t b = 0; b < kBands - 1; ++b) {
        m_runs.Clear(b);
        int32_t* cells = m_bandImage.data() + b * a;
        cells[0] = cells[1] = cells[a - 2] = cells[a - 1] = 0;
        int32_t x = 0;
        while (x < a) {
            if (cells[x] == 0) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < a && cells[x] != 0) {
                ++x;
            }
            m_runs.Append(b, start, x - 1);
        }
    }
    m_runs.Clear(0);
    m_runs.Clear(kBands - 1);
}

void C_HeadlightTracker::SuppressChains() {
    // Of a chain of runs over consecutive band rows only the one in the lowest row stays free:
    // a lower run is taken when it starts at most four columns after an upper run ends and ends
    // at most five columns before that run starts.
    for (int32_t i = 0; i < kBands - 1; ++i) {
        const LightRun* upper = m_runs.Row(i);
        LightRun* lower = m_runs.Row(i + 1);
        LightRun* lowerEnd = lower + m_runs.Count(i + 1);
        for (int32_t s = 0; s < m_runs.Count(i); ++s) {
            for (LightRun* run =
                     FirstRunEndingAtOrAfter(lower, m_runs.Count(i + 1), upper[s].start - 5);
                 run != lowerEnd && run->start - upper[s].end <= 4; ++run) {
                run->used = 1;
            }
        }
    }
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
    for (int32_t lower = kBands - 1; lower >= 1; --lower) {
        LightRun* lowerRuns = m_runs.Row(lower);
        for (int32_t s = 0; s < m_runs.Count(lower); ++s) {
            LightRun& lamp = lowerRuns[s];
            if (lamp.used != 0) {
                continue;
            }
            int32_t lampStays = lower < kFirstNearBand ? 1 : -1;  // -1: not yet decided
            for (int32_t upper = lower - 1; upper >= std::max(lower - 5, 0); --upper) {
                LightRun* upperRuns = m_runs.Row(upper);
                LightRun* upperEnd = upperRuns + m_runs.Count(upper);
                for (LightRun* other =
                         FirstRunEndingAtOrAfter(upperRuns, m_runs.Count(upper), lamp.start - 3);
                     other != upperEnd && other->start <= lamp.end + 3; ++other) {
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
