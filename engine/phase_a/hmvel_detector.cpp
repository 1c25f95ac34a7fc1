#include "engine/phase_a/hmvel_detector.h"

#include <new>

namespace {

// Bits lower..upper-1.
uint32_t RowRangeMask(int32_t lower, int32_t upper) {
    uint32_t mask = 0;
    for (int32_t r = lower; r < upper && r < 32; ++r) {
        mask |= 1u << r;
    }
    return mask;
}

}  // namespace

uint32_t BandRowMask(int32_t n, const int32_t rows[]) {
    uint32_t mask = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (rows[i] >= 0 && rows[i] < 32) {
            mask |= 1u << rows[i];
        }
    }
    return mask;
}

VelCell VelCell::Make(int32_t index, int32_t cellSize, int32_t direction) {
    VelCell cell;
    cell.lower = index * cellSize;
    cell.middle = (index + 1) * cellSize;
    cell.upper = (index + 2) * cellSize;
    cell.direction = direction;
    cell.state = 1;
    cell.lowerRows = RowRangeMask(cell.lower, cell.middle);
    cell.upperRows = RowRangeMask(cell.middle, cell.upper);
    return cell;
}

bool C_HMVelDetector::Init(int32_t cellSize, int32_t rows, int32_t direction) {
    Clear();
    m_cellSize = cellSize;
    m_rows = rows;
    m_direction = direction;
    m_movesThreshold = cellSize == 4 ? 3 : 4;
    m_cellCount = rows / cellSize;
    try {
        m_cells.resize(m_cellCount);
        m_tracks.resize(2 * m_cellCount);
        m_intervals.resize(kIntervalRoom);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    for (int32_t i = 0; i < m_cellCount; ++i) {
        m_cells[i] = VelCell::Make(i, cellSize, direction);
    }
    return true;
}

void C_HMVelDetector::Clear() {
    m_cells = std::vector<VelCell>();
    m_tracks = std::vector<VelTrack>();
    m_intervals = std::vector<VelInterval>();
    m_trackCount = 0;
    m_intervalCount = 0;
    m_cellCount = 0;
}

void C_HMVelDetector::Update(int32_t n, const int32_t rows[]) {
    for (int32_t t = 0; t < m_trackCount; ++t) {
        m_tracks[t].advanced = 0;
        m_tracks[t].kept = 0;
    }
    const uint32_t seen = BandRowMask(n, rows);
    for (VelCell& cell : m_cells) {
        cell.Update(seen);
    }
    for (int32_t k = 0; k + 1 < m_cellCount; ++k) {
        if (m_cells[k].state == 3) {
            FollowStateThreeCell(k);
        }
    }
    ReportTracks();
}

// A track already on cell k is kept there; only when there is none may a track advance onto k,
// and only when none can does a new front start at k.
void C_HMVelDetector::FollowStateThreeCell(int32_t k) {
    for (int32_t t = 0; t < m_trackCount; ++t) {
        if (m_tracks[t].cell == k) {
            m_tracks[t].kept = 1;
            return;
        }
    }
    const int32_t step = m_direction == 0 ? 1 : -1;
    for (int32_t t = 0; t < m_trackCount; ++t) {
        VelTrack& track = m_tracks[t];
        const int32_t next = track.cell + step;
        if (next >= 0 && next < m_cellCount && next == k) {
            track.cell = k;
            track.moves += 1;
            track.advanced = 1;
            return;
        }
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
    if (m_cells[ahead].state == 3 || m_trackCount >= static_cast<int32_t>(m_tracks.size())) {
        return;
    }
    m_tracks[m_trackCount++] = VelTrack{k, 1, 1, 1};
}

// Drops the tracks that neither stayed nor advanced, keeping creation order, and reports the
// half of the cell ahead for every track followed far enough.
void C_HMVelDetector::ReportTracks() {
    m_intervalCount = 0;
    int32_t kept = 0;
    for (int32_t t = 0; t < m_trackCount; ++t) {
        const VelTrack track = m_tracks[t];
        if (!track.advanced && !track.kept) {
            continue;
        }
        m_tracks[kept++] = track;
        if (track.moves > m_movesThreshold && m_intervalCount < kIntervalRoom) {
            const int32_t first =
                m_direction == 0 ? (track.cell + 1) * m_cellSize : track.cell * m_cellSize;
            m_intervals[m_intervalCount++] = VelInterval{first, first + m_cellSize - 1, m_cellSize};
        }
    }
    m_trackCount = kept;
}
