#include "engine/phase_a/hmvel_detector.h"

#include <bit>
#include <new>

uint32_t BandRowMask(int32_t n, const int32_t rows[]) {
    uint32_t mask = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (rows[i] >= 0 && rows[i] < 32) {
            mask |= 1u << rows[i];
        }
    }
    return mask;
}

bool C_HMVelDetector::Init(int32_t cellSize, int32_t rows, int32_t direction) {
    Clear();
    m_cellSize = cellSize;
    m_rows = rows;
    m_direction = direction;
    m_movesThreshold = cellSize == 4 ? 3 : 4;
    m_cellCount = rows / cellSize;
    m_cells = 0;
    m_followed = 0;
    for (int32_t k = 0; k < m_cellCount && k * cellSize < kCellBits; ++k) {
        m_cells |= 1u << (k * cellSize);
        if (k + 1 < m_cellCount) {
            m_followed |= 1u << (k * cellSize);
        }
    }
    m_empty = 0;
    m_entered = 0;
    m_crossed = 0;
    m_trackOnCell.fill(-1);
    try {
        m_tracks.resize(2 * m_cellCount);
        m_intervals.resize(kIntervalRoom);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

void C_HMVelDetector::Clear() {
    m_cells = 0;
    m_followed = 0;
    m_trackOnCell.fill(-1);
    m_tracks = std::vector<VelTrack>();
    m_intervals = std::vector<VelInterval>();
    m_trackCount = 0;
    m_intervalCount = 0;
    m_cellCount = 0;
}

void C_HMVelDetector::Update(int32_t n, const int32_t rows[]) {
    UpdateSeen(BandRowMask(n, rows));
}

void C_HMVelDetector::UpdateSeen(uint32_t seenRows) {
    m_advancedTracks = 0;
    m_keptTracks = 0;
    StepCells(seenRows);
    // Crossed cells in increasing order, the last cell excepted.
    for (uint32_t follow = m_crossed & m_followed; follow != 0; follow &= follow - 1) {
        FollowStateThreeCell(std::countr_zero(follow) / m_cellSize);
    }
    ReportTracks();
}

// Every cell at once: unseen cells empty; an empty cell becomes 1 when seen ahead, else 2; a
// cell in state 2 becomes 3 when seen ahead; other cells keep their state.
void C_HMVelDetector::StepCells(uint32_t seenRows) {
    // Bit r set where one of rows r..r+c-1 was seen: at bit kc, cell k's lower half.
    uint32_t seenFrom = seenRows;
    for (int32_t j = 1; j < m_cellSize; ++j) {
        seenFrom |= seenRows >> j;
    }
    const uint32_t lower = seenFrom & m_cells;
    const uint32_t upper = (seenFrom >> m_cellSize) & m_cells;
    const uint32_t ahead = m_direction == 0 ? upper : lower;
    const uint32_t seen = lower | upper;
    const uint32_t wasEmpty = m_empty;
    m_crossed = (m_crossed & seen) | (m_entered & ahead);
    m_entered = (m_entered | wasEmpty) & seen & ~ahead;
    m_empty = m_cells & ~seen;
}

// A track already on cell k is kept there; only when there is none may a track advance onto k,
// and only when none can does a new front start at k. Tracks sit on distinct cells, so the
// track on a cell is the only one there.
void C_HMVelDetector::FollowStateThreeCell(int32_t k) {
    if (m_trackOnCell[k] >= 0) {
        m_keptTracks |= 1u << m_trackOnCell[k];
        return;
    }
    const int32_t behind = m_direction == 0 ? k - 1 : k + 1;
    if (behind >= 0 && behind < kCellBits && m_trackOnCell[behind] >= 0) {
        const int32_t t = m_trackOnCell[behind];
        m_tracks[t].cell = k;
        m_tracks[t].moves += 1;
        m_advancedTracks |= 1u << t;
        m_trackOnCell[k] = t;
        m_trackOnCell[behind] = -1;
        return;
    }
    StartTrack(k, m_direction);
}

void C_HMVelDetector::StartTrack(int32_t k, int32_t direction) {
    int32_t ahead = 0;
    if (direction == 1) {
        if (k < 3) {
            return;
        }
        ahead = k - 1;
    } else {
        if (k >= m_rows - 3) {
            return;
        }
        ahead = k + 1;
    }
    if (Crossed(ahead) || m_trackCount >= static_cast<int32_t>(m_tracks.size())) {
        return;
    }
    m_advancedTracks |= 1u << m_trackCount;
    m_keptTracks |= 1u << m_trackCount;
    m_trackOnCell[k] = m_trackCount;
    m_tracks[m_trackCount++] = VelTrack{k, 1, 1, 1};
}

// Drops the tracks that neither stayed nor advanced, keeping creation order, and reports the
// half of the cell ahead for every track followed far enough.
void C_HMVelDetector::ReportTracks() {
    m_intervalCount = 0;
    int32_t kept = 0;
    for (int32_t t = 0; t < m_trackCount; ++t) {
        VelTrack track = m_tracks[t];
        track.advanced = static_cast<int32_t>((m_advancedTracks >> t) & 1u);
        track.kept = static_cast<int32_t>((m_keptTracks >> t) & 1u);
        m_trackOnCell[track.cell] = -1;
        if (!track.advanced && !track.kept) {
            continue;
        }
        m_trackOnCell[track.cell] = kept;
        m_tracks[kept++] = track;
        if (track.moves > m_movesThreshold && m_intervalCount < kIntervalRoom) {
            const int32_t first =
                m_direction == 0 ? (track.cell + 1) * m_cellSize : track.cell * m_cellSize;
            m_intervals[m_intervalCount++] = VelInterval{first, first + m_cellSize - 1, m_cellSize};
        }
    }
    m_trackCount = kept;
}
