/*
 * Copies run lists between views and owns the counts and runs behind one list, sized to the word
 * layout that BandRunList::Row assumes.
 */
#include "engine/phase_a/band_runs.h"

#include <algorithm>
#include <new>

void CopyBandRuns(const BandRunList& from, const BandRunList& to) {
    for (int32_t b = 0; b < kBandRowCount; ++b) {
        // A destination row never takes more than its room, so runs past it are dropped.
        const int32_t n = std::min(from.count[b], to.Room());
        std::copy_n(from.Row(b), n, to.Row(b));
        to.count[b] = n;
    }
}

bool BandRunStorage::Allocate(int32_t gridWidth) {
    Free();
    // 24 * gridWidth four-byte words hold 12-byte runs: gridWidth 64 gives 1536 words, so 512
    // runs.
    const int64_t runCount =
        BandRunStorageWords(gridWidth) * 4 / static_cast<int64_t>(sizeof(BandRun));
    m_counts.reset(new (std::nothrow) int32_t[kBandRowCount]());
    m_runs.reset(new (std::nothrow) BandRun[runCount]());
    if (!m_counts || !m_runs) {
        Free();
        return false;
    }
    m_list = BandRunList{m_counts.get(), m_runs.get(), gridWidth};
    return true;
}

void BandRunStorage::Free() {
    m_counts.reset();
    m_runs.reset();
    m_list = BandRunList{};
}
