// Runs of set band cells along the 24 band rows of the half grid, and the one memory layout
// that every run list of the engine shares.
#pragma once

#include <cstdint>
#include <memory>

inline constexpr int32_t kBandRowCount = 24;

// One run of set cells in one band row.
struct BandRun {
    int32_t start;  // first column
    int32_t end;    // last column, inclusive
    int32_t label;  // 0 none, 1 towards increasing band rows, 2 towards decreasing band rows
};
static_assert(sizeof(BandRun) == 12);

// Layout of a run list, the only place that knows it: band row b's runs begin
// b * gridWidth int32 words after the first run, and a band row holds at most gridWidth / 8
// runs. The rows do not fall on whole runs (gridWidth words are not a multiple of three), so
// rows are located in words, never by indexing the run array across rows.
inline constexpr int64_t BandRowOffsetWords(int32_t band, int32_t gridWidth) {
    return int64_t{band} * gridWidth;
}
inline constexpr int32_t BandRowRoom(int32_t gridWidth) {
    return gridWidth / 8;
}
// int32 words of run storage for all band rows: exactly 8 * gridWidth runs.
inline constexpr int64_t BandRunStorageWords(int32_t gridWidth) {
    return int64_t{kBandRowCount} * gridWidth;
}

// The runs of one kind for all band rows, as the pair of pointers it travels as plus the grid
// width that fixes its layout. The storage belongs to the stage that fills the list; a list is a
// view and copying it copies the pointers.
struct BandRunList {
    int32_t* count = nullptr;  // kBandRowCount counts
    BandRun* runs = nullptr;   // first run of band row 0
    int32_t gridWidth = 0;     // half-grid columns

    // First run of band row `band`; the row's runs follow it contiguously.
    BandRun* Row(int32_t band) const {
        return reinterpret_cast<BandRun*>(reinterpret_cast<int32_t*>(runs) +
                                          BandRowOffsetWords(band, gridWidth));
    }
    int32_t Room() const { return BandRowRoom(gridWidth); }

    // Appends a run to a band row; a full row keeps its runs and the new one is dropped.
    bool Append(int32_t band, const BandRun& run) const {
        if (count[band] >= Room()) {
            return false;
        }
        Row(band)[count[band]++] = run;
        return true;
    }
    void ClearCounts() const {
        for (int32_t b = 0; b < kBandRowCount; ++b) {
            count[b] = 0;
        }
    }
};

// Copies counts and runs of every band row; both lists have the same grid width.
void CopyBandRuns(const BandRunList& from, const BandRunList& to);

// Owns the counts and run storage of one list.
class BandRunStorage {
public:
    // Allocates zeroed storage for a grid of gridWidth columns; false (holding nothing) when out
    // of memory. Any earlier storage is released first.
    bool Allocate(int32_t gridWidth);
    void Free();
    const BandRunList& List() const { return m_list; }

private:
    std::unique_ptr<int32_t[]> m_counts;
    std::unique_ptr<BandRun[]> m_runs;
    BandRunList m_list;
};

// The run lists of the edge-run analysis of one analysed frame, in this order. The "Prev"
// members are the lists that were current at the previous analysed frame.
struct EdgeRunLists {
    BandRunList moving;
    BandRunList movingPrev;
    BandRunList motion;
    BandRunList strong;
    BandRunList strongPrev;
    BandRunList posEdge;
    BandRunList negEdge;
    BandRunList posEdgeWeak;
    BandRunList negEdgeWeak;
};

// Copies of the current moving, motion and strong runs, labelled by the front-following
// detectors of the motion-direction voting.
struct LabelledRunLists {
    BandRunList moving;
    BandRunList motion;
    BandRunList strong;
};
