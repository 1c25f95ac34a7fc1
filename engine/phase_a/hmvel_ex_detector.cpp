/*
 * Runs the four front followers of one direction, with cell sizes 1 to 4, on the same seen rows
 * and gathers their intervals into one list. An interval that holds one already gathered is
 * dropped. UpdateSeen rebuilds that list and the bit set of reached rows in each call, so Merged,
 * Reaches and ReachedRows describe the last call only. The merged list gets its room in Init; with
 * no room, MergeInterval keeps nothing.
 */
#include "engine/phase_a/hmvel_ex_detector.h"

#include <algorithm>
#include <new>

namespace {

// Bits first..last of 0..31.
uint32_t RowSpanBits(int32_t first, int32_t last) {
    // Clamped to the 32 bits of the set, so spans widened past row 0 or row 31 still work.
    first = std::max(first, 0);
    last = std::min(last, 31);
    if (first > last) {
        return 0;
    }
    // (2u << last) - 1 sets bits 0..last; for last 31 the shift would leave 32 bits, so all ones
    // is used instead. Example: first 2, last 4 gives 0x1F & ~0x3 = 0x1C.
    const uint32_t upTo = last == 31 ? ~0u : (2u << last) - 1;
    return upTo & ~((1u << first) - 1);
}

}  // namespace

bool C_HMVelExDetector::Init(int32_t rows, int32_t direction) {
    // Clearing first means a failed Init leaves nothing held.
    Clear();
    m_rows = rows;
    m_direction = direction;
    for (int32_t c = 1; c <= 4; ++c) {
        if (!m_detectors[c - 1].Init(c, rows, direction)) {
            Clear();
            return false;
        }
    }
    try {
        m_merged.resize(kMergedRoom);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

void C_HMVelExDetector::Clear() {
    for (C_HMVelDetector& detector : m_detectors) {
        detector.Clear();
    }
    m_merged = std::vector<MergedInterval>();
    m_mergedCount = 0;
    m_reachedRows = 0;
    m_emptied = false;
}

void C_HMVelExDetector::Update(int32_t n, const int32_t rows[]) {
    UpdateSeen(BandRowMask(n, rows));
}

void C_HMVelExDetector::UpdateSeen(uint32_t seenRows) {
    // A call that sees nothing empties every cell and drops every track, so after one such
    // call the next ones change nothing.
    if (seenRows == 0 && m_emptied) {
        return;
    }
    m_emptied = seenRows == 0;
    // Detectors are merged in cell-size order, so intervals of smaller cells are gathered first,
    // and a later interval that contains one of them is dropped.
    m_mergedCount = 0;
    for (C_HMVelDetector& detector : m_detectors) {
        detector.UpdateSeen(seenRows);
        for (int32_t i = 0; i < detector.IntervalCount(); ++i) {
            MergeInterval(m_merged.data(), m_mergedCount, static_cast<int32_t>(m_merged.size()),
                          detector.Intervals()[i]);
        }
    }
    m_reachedRows = 0;
    for (int32_t i = 0; i < m_mergedCount; ++i) {
        // Widened by one row on each side to match Reaches. Example: interval 0..2 gives bits
        // -1..3, clamped to 0..3.
        m_reachedRows |= RowSpanBits(m_merged[i].first - 1, m_merged[i].last + 1);
    }
}

void MergeInterval(MergedInterval* list, int32_t& count, int32_t room,
                   const VelInterval& interval) {
    for (int32_t i = 0; i < count; ++i) {
        // An equal interval also counts as lying within, so duplicates are dropped. An entry that
        // contains the new interval does not stop it.
        if (list[i].first >= interval.first && list[i].last <= interval.last) {
            return;
        }
    }
    if (count < room) {
        list[count++] = MergedInterval{interval.cellSize, interval.first, interval.last};
    }
}

bool C_HMVelExDetector::Reaches(int32_t row) const {
    for (int32_t i = 0; i < m_mergedCount; ++i) {
        // Unlike ReachedRows, this also answers for rows outside 0..31.
        if (m_merged[i].first - 1 <= row && row <= m_merged[i].last + 1) {
            return true;
        }
    }
    return false;
}
