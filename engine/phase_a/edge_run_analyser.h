// Edge-run analysis: thresholds the change of the horizontal-edge image of the half grid into
// masks, reduces them to one row per band and lists the runs of set band cells.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/phase_a/band_bits.h"
#include "engine/phase_a/band_runs.h"

// Half-grid images of one analysed frame (a x 96, packed rows). The masks are reduced to band
// bits as they are computed, so no work image is needed.
struct EdgeRunInput {
    const int16_t* halfC;      // horizontal-edge response, current analysed frame
    const int16_t* halfCPrev;  // the same of the previous analysed frame
};

class C_EdgeRunAnalyser {
public:
    C_EdgeRunAnalyser() = default;
    ~C_EdgeRunAnalyser() { Free(); }
    C_EdgeRunAnalyser(const C_EdgeRunAnalyser&) = delete;
    C_EdgeRunAnalyser& operator=(const C_EdgeRunAnalyser&) = delete;

    // Called with (lanes * 32, 96); false (holding nothing) when out of memory.
    bool Init(int32_t width, int32_t height);
    void Free();
    void Process(const EdgeRunInput* input);
    // The current lists and those of the previous call; valid until the next Process.
    void GetLists(EdgeRunLists* lists) const;

private:
    uint64_t* Bits(BandMask mask, int32_t band) const {
        return m_bits.get() + (int64_t{mask} * kBandRowCount + band) * BandBitWords(m_width);
    }
    void ComputeBits(const EdgeRunInput& input);
    void ExtractRuns(BandMask mask, const BandRunList& list) const;
    void ExtractMovingRuns(const BandRunList& list) const;
    // Calls found(start, end) for every maximal run of set cells at least 8 long in one band
    // row's bits, its two border cells on either side cleared first; the bits are used up.
    template <typename Found>
    void ScanBandRow(uint64_t* row, Found found) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_lastBand = 0;  // band rows 1..m_lastBand are scanned
    int32_t m_toggle = 1;
    std::unique_ptr<uint64_t[]> m_bits;           // per mask, the bits of every band row
    std::unique_ptr<uint64_t[]> m_allowedStarts;  // bits of the columns where a run may start

    BandRunStorage m_moving[2];
    BandRunStorage m_strong[2];
    BandRunStorage m_motion;
    BandRunStorage m_posEdge;
    BandRunStorage m_negEdge;
    BandRunStorage m_posEdgeWeak;
    BandRunStorage m_negEdgeWeak;
};

// The two runs that replace a moving candidate [start, end] holding edges of both polarities:
// cut between the polarity that starts further left and the other one, so that each run keeps
// one polarity where they do not overlap. posFirst..posLast and negFirst..negLast are the
// columns from the first to the last overlapping run of each polarity, all inside the candidate.
void SplitMovingCandidate(int32_t start, int32_t end, int32_t posFirst, int32_t posLast,
                          int32_t negFirst, int32_t negLast, BandRun out[2]);
