// Follows moving fronts along one 4-column strip of the half grid, for one cell size and one
// direction, and reports the band rows a followed front currently occupies.
//
// Cell k of cell size c covers band rows kc..(k+2)c-1, split at (k+1)c into a lower and an upper
// half, so consecutive cells overlap by one half. Each cell steps through the states 0 empty,
// 1 first seen ahead, 2 entered from behind, 3 crossed. The states of all cells are held as
// bit sets over band rows, cell k at bit kc where its lower half starts, so one call steps
// every cell in a few word operations.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
    // The same with the rows as bits (bit r: band row r seen).
    void UpdateSeen(uint32_t seenRows);

    int32_t IntervalCount() const { return m_intervalCount; }
    const VelInterval* Intervals() const { return m_intervals.data(); }
    int32_t TrackCount() const { return m_trackCount; }
    const VelTrack* Tracks() const { return m_tracks.data(); }

private:
    static constexpr int32_t kCellBits = 32;  // cells at or past band row 32 are always empty

    void StepCells(uint32_t seenRows);
    bool Crossed(int32_t k) const {
        return k * m_cellSize < kCellBits && ((m_crossed >> (k * m_cellSize)) & 1u) != 0;
    }
    void StartTrack(int32_t k, int32_t direction);
    void FollowStateThreeCell(int32_t k);
    void ReportTracks();

    uint32_t m_cells = 0;     // bit kc of every cell k that starts below band row 32
    uint32_t m_followed = 0;  // the same without the last cell, which starts no track
    uint32_t m_empty = 0;     // cells in state 0
    uint32_t m_entered = 0;   // state 2
    uint32_t m_crossed = 0;   // state 3; the others are in state 1
    // Tracks in creation order. Tracks sit on distinct crossed cells, so twice the cell count
    // is never exceeded and no more than kCellBits tracks exist.
    std::vector<VelTrack> m_tracks;
    int32_t m_trackCount = 0;
    std::array<int32_t, kCellBits> m_trackOnCell;  // the track on each cell, or -1
    // Flags of the current call, bit t for track t; written into the tracks as they are kept.
    uint32_t m_advancedTracks = 0;
    uint32_t m_keptTracks = 0;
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
