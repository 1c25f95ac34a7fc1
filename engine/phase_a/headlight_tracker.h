// Finds pairs of small bright spots side by side on the half grid (the two lamps of one vehicle),
// follows them from band to band over analysed frames and reports the confirmed pairs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/phase_a/column_bit_rows.h"
#include "engine/phase_a/headlight_positions.h"

struct HeadlightInput {
    const int16_t* halfC;  // horizontal-edge image of the half grid, packed rows
    const int16_t* halfB;  // vertical-edge image of the half grid, packed rows
};

struct LightRun {
    int32_t start;
    int32_t end;   // inclusive
    int32_t used;  // a used run takes no further part
};

struct LightTrack {
    int32_t x0;
    int32_t x1;
    int32_t band;
    int32_t velocity;  // band step used for a prediction
    int32_t active;
    int32_t misses;  // consecutive calls without a matching pair
    int32_t hits;    // saturates: a lamp pair may stand in view for years
    int32_t frames;  // saturates likewise
    int32_t startBand;
    int32_t lastBand;
    int32_t counted;  // confirmed and in the near bands at the last results
};

// Runs of one kind for every band row, each band row with a fixed room.
class LightRunRows {
public:
    void Allocate(int32_t bands, int32_t room);
    void Release();
    bool Empty() const { return m_counts.empty() || m_runs.empty(); }
    int32_t Count(int32_t band) const { return m_counts[band]; }
    LightRun* Row(int32_t band) { return m_runs.data() + band * m_room; }
    void Clear(int32_t band) { m_counts[band] = 0; }
    // The caller guarantees the room: see where each list is sized.
    void Append(int32_t band, int32_t start, int32_t end) {
        Row(band)[m_counts[band]++] = LightRun{start, end, 0};
    }

private:
    int32_t m_room = 0;
    std::vector<int32_t> m_counts;
    std::vector<LightRun> m_runs;
};

class C_HeadlightTracker {
public:
    static constexpr int32_t kBands = 24;
    static constexpr int32_t kTrackCount = 50;

    bool Init(int32_t width, int32_t height);
    void Free();
    void Process(const HeadlightInput* input);
    void GetResults(LightPositions* out);

    const LightTrack& Track(int32_t index) const { return m_tracks[index]; }
    // Whether every buffer of Init is held: what the tests of running out of memory look at.
    bool HoldsBuffers() const;

private:
    void FindLightRuns(const HeadlightInput& input);
    void MarkSpots(int32_t row, uint64_t* spots);
    void ExtractLightRuns(int32_t band, const uint64_t* cells, const uint64_t* chained);
    void SuppressCloseRuns();
    void SuppressReflections();
    void PairLights();
    void UpdateLightTracks();
    void StartLightTracks();
    bool FindHit(LightTrack& track);
    bool CountedTrackNear(int32_t start, int32_t end) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    // Strong edges a bit per column: at or above the edge threshold (Pos) and at or below its
    // negative (Neg), of the horizontal-edge image (c) and the vertical-edge image (b).
    ColumnBitRows m_cPos;
    ColumnBitRows m_cNeg;
    ColumnBitRows m_bPos;
    ColumnBitRows m_bNeg;
    ColumnBitRows m_columnMasks;  // which columns spread their edges, which may hold runs
    ColumnBitRows m_workRows;     // a row of spots, cells of two band rows, chained columns
    LightRunRows m_runs;
    LightRunRows m_pairs;
    LightTrack m_tracks[kTrackCount] = {};
};
