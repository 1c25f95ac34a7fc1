// Motion-direction voting: labels the moving runs of the edge-run analysis with their travel
// direction along the road, and publishes copies of the moving, motion and strong runs labelled
// by the front-following detectors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/phase_a/band_runs.h"
#include "engine/phase_a/hmotion_block.h"

// The current lists of the edge-run analysis that the voting reads; the labels of `moving` are
// written in place.
struct VoterInput {
    BandRunList moving;
    BandRunList motion;
    BandRunList strong;
};

// Window state machines of one 4-column strip, per band row and kind: 0 idle, 4 activity
// behind only, 2 then reached ahead (travel towards increasing rows), 5 and 3 the mirror,
// 1 activity on both sides at once.
struct StripRecord {
    int32_t firstColumn = 0;
    int32_t lastColumn = 0;
    int32_t rows = 0;
    std::array<int32_t, kBandRowCount> movingState = {};
    std::array<int32_t, kBandRowCount> motionState = {};
    std::array<int32_t, kBandRowCount> window = {};

    void Init(int32_t first, int32_t last, int32_t bandRows);
    // Steps the states of band rows 4..20 with the rows flagged in this call (bit r: band row r).
    void UpdateWindows(uint32_t movingRows, uint32_t motionRows);
};

// Band rows (as bits) voting for each direction of travel.
struct RowVotes {
    uint32_t towardsIncreasing = 0;
    uint32_t towardsDecreasing = 0;
};

class C_HMotionVoter {
public:
    C_HMotionVoter() = default;
    ~C_HMotionVoter() { Free(); }
    C_HMotionVoter(const C_HMotionVoter&) = delete;
    C_HMotionVoter& operator=(const C_HMotionVoter&) = delete;

    bool Init(int32_t width, int32_t height);
    void Free();

    // The record is read by the three per-frame steps; the engine refreshes it before each call.
    void SetInput(const VoterInput* input) { m_input = input; }
    void UpdateStrips();
    void LabelMovingRuns();
    void CollectLabelledRuns();
    void GetLists(LabelledRunLists* lists) const { *lists = m_lists; }

    const StripRecord& Strip(int32_t j) const { return m_strips[j]; }
    const C_HMotionBlockEx& MotionBlock(int32_t j) const { return *m_motionBlocks[j]; }
    const C_HMotionBlockEx& StrongBlock(int32_t j) const { return *m_strongBlocks[j]; }

private:
    // Bit r of rows[j] set where a run of band row r overlaps strip j.
    void MarkStripRows(const BandRunList& list, std::vector<uint32_t>& rows) const;
    int32_t StripVote(int32_t strip, int32_t band) const;
    static RowVotes BlockVotes(const C_HMotionBlockEx& block);
    int32_t LabelFromBlocks(const std::vector<RowVotes>& blocks, int32_t start, int32_t end,
                            int32_t band) const;
    void CopyLabelled(const BandRunList& from, const BandRunList& to,
                      const std::vector<RowVotes>& blocks) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bandRows = 0;
    int32_t m_stripCount = 0;
    static constexpr int32_t kStripWidth = 4;

    std::vector<StripRecord> m_strips;
    std::vector<std::unique_ptr<C_HMotionBlockEx>> m_motionBlocks;
    std::vector<std::unique_ptr<C_HMotionBlockEx>> m_strongBlocks;
    std::vector<uint32_t> m_movingRows;  // per strip, band rows as bits
    std::vector<uint32_t> m_motionRows;
    std::vector<uint32_t> m_strongRows;
    std::vector<RowVotes> m_stripVotes;   // rows where the moving and motion states agree
    std::vector<RowVotes> m_motionVotes;  // of the blocks, refreshed with them
    std::vector<RowVotes> m_strongVotes;

    const VoterInput* m_input = nullptr;
    BandRunStorage m_movingOut;
    BandRunStorage m_motionOut;
    BandRunStorage m_strongOut;
    LabelledRunLists m_lists;
};
