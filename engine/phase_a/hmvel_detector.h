// Follows moving fronts along one 4-column strip of the half grid, for one cell size and one
// direction, and reports the band rows a followed front currently occupies.
#pragma once

#include <cstdint>
#include <vector>

// One cell of cell size c: band rows lower..upper-1, split at middle into a rear and a front
// half; consecutive cells overlap by one half.
struct VelCell {
    int32_t lower = 0;
    int32_t middle = 0;
    int32_t upper = 0;
    int32_t direction = 0;   // 0: towards increasing band rows, 1: towards decreasing
    int32_t state = 1;       // 0 empty, 1 first seen ahead, 2 entered from behind, 3 crossed
    uint32_t lowerRows = 0;  // bits of the band rows of each half
    uint32_t upperRows = 0;

    static VelCell Make(int32_t index, int32_t cellSize, int32_t direction);
    // seenRows: bit r set when band row r was seen in this call.
    void Update(uint32_t seenRows) {
        const bool lowerSeen = (seenRows & lowerRows) != 0;
        const bool upperSeen = (seenRows & upperRows) != 0;
        const bool aheadSeen = direction == 0 ? upperSeen : lowerSeen;
        if (!lowerSeen && !upperSeen) {
            state = 0;
        } else if (state == 0) {
            state = aheadSeen ? 1 : 2;
        } else if (state == 2 && aheadSeen) {
            state = 3;
        }
    }
};

// One followed front.
struct VelTrack {
    int32_t cell;
    int32_t moves;     // 1 at creation, +1 per cell advanced
    int32_t advanced;  // flags of the current call
    int32_t kept;
};

struct VelInterval {
    int32_t first;  // band rows, inclusive
    int32_t last;
    int32_t cellSize;
};

class C_HMVelDetector {
public:
    static constexpr int32_t kIntervalRoom = 200;

    C_HMVelDetector() = default;
    virtual ~C_HMVelDetector() = default;

    // Allocates cells, tracks and the interval list; false (holding nothing) when out of memory.
    bool Init(int32_t cellSize, int32_t rows, int32_t direction);
    void Clear();

    // One step of the front following with the sorted band rows seen in this call.
    void Update(int32_t n, const int32_t rows[]);

    int32_t IntervalCount() const { return m_intervalCount; }
    const VelInterval* Intervals() const { return m_intervals.data(); }
    int32_t TrackCount() const { return m_trackCount; }
    const VelTrack* Tracks() const { return m_tracks.data(); }

private:
    void StartTrack(int32_t k, int32_t direction);
    void FollowStateThreeCell(int32_t k);
    void ReportTracks();

    std::vector<VelCell> m_cells;
    // Tracks in creation order. Surviving tracks sit on distinct cells and a call starts at most
    // one track per cell, so twice the cell count is never exceeded.
    std::vector<VelTrack> m_tracks;
    int32_t m_trackCount = 0;
    std::vector<VelInterval> m_intervals;
    int32_t m_intervalCount = 0;
    int32_t m_cellSize = 0;
    int32_t m_direction = 0;
    int32_t m_rows = 0;
    int32_t m_cellCount = 0;
    int32_t m_movesThreshold = 0;
};

// Bit r set for every listed band row 0..31.
uint32_t BandRowMask(int32_t n, const int32_t rows[]);
