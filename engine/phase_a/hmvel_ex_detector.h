// Four front followers of one direction with cell sizes 1 to 4, and their intervals merged.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/phase_a/hmvel_detector.h"

struct MergedInterval {
    int32_t cellSize;
    int32_t first;  // band rows, inclusive
    int32_t last;
};

// Appends interval to list[0..count) unless an entry there lies within it (an interval holding
// one already merged adds nothing new); a full list drops it.
void MergeInterval(MergedInterval* list, int32_t& count, int32_t room, const VelInterval& interval);

class C_HMVelExDetector {
public:
    static constexpr int32_t kMergedRoom = 200;

    C_HMVelExDetector() = default;
    virtual ~C_HMVelExDetector() = default;

    bool Init(int32_t rows, int32_t direction);
    void Clear();

    // Feeds the sorted band rows seen in this call to every detector and rebuilds the merged list.
    void Update(int32_t n, const int32_t rows[]);
    // The same with the rows as bits (bit r: band row r seen).
    void UpdateSeen(uint32_t seenRows);

    int32_t MergedCount() const { return m_mergedCount; }
    const MergedInterval* Merged() const { return m_merged.data(); }
    // True when a merged interval reaches band row `row` or one of its neighbours.
    bool Reaches(int32_t row) const;
    // Bit r set where Reaches(r), for band rows 0..31.
    uint32_t ReachedRows() const { return m_reachedRows; }

private:
    std::array<C_HMVelDetector, 4> m_detectors;  // cell sizes 1, 2, 3, 4
    std::vector<MergedInterval> m_merged;
    int32_t m_mergedCount = 0;
    uint32_t m_reachedRows = 0;
    bool m_emptied = false;  // the last call saw no row
    int32_t m_direction = 0;
    int32_t m_rows = 0;
};
