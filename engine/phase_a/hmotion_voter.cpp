/*
 * Labels band runs with a direction of travel by voting over 4-column strips. Init splits the
 * width into strips, each with a window-state record and two four-detector blocks, and allocates
 * three output lists. Each frame, UpdateStrips turns the input's run lists into per-strip band-row
 * bitmasks, steps the window machines and detectors, and stores per-strip vote masks.
 * LabelMovingRuns and CollectLabelledRuns read those masks, so they must follow UpdateStrips
 * within the same frame. A run's label is the majority over the strips it overlaps: 1 towards
 * increasing rows, 2 towards decreasing, 0 on a tie.
 */
#include "engine/phase_a/hmotion_voter.h"

#include <algorithm>
#include <new>

namespace {

// Next state of a window state machine, by state and by which sides of its band row hold
// flagged rows: none, ahead only (rows i..i+3), behind only (rows i-4..i-1), both. Without
// flagged rows it goes idle; an idle one starts from the side that holds them; 4 and 5 turn
// into 2 and 3 when the other side follows; 1, 2 and 3 keep their state.
constexpr int32_t kNextWindowState[6][4] = {
    {0, 5, 4, 1}, {0, 1, 1, 1}, {0, 2, 2, 2}, {0, 3, 3, 3}, {0, 2, 4, 2}, {0, 5, 3, 3},
};

// Bit i set where one of rows i-4..i-1 is flagged, and where one of rows i..i+3 is.
uint32_t FlaggedBehind(uint32_t rows) {
    // Shifting up by 1..4 makes bit i look at rows i-1..i-4: a flag on row 5 alone sets bits 6..9
    // here.
    return (rows << 1) | (rows << 2) | (rows << 3) | (rows << 4);
}
uint32_t FlaggedAhead(uint32_t rows) {
    // The same flag on row 5 sets bits 2..5 here, so windows 2..5 see it ahead and windows 6..9
    // see it behind.
    return rows | (rows >> 1) | (rows >> 2) | (rows >> 3);
}

void StepWindows(std::array<int32_t, kBandRowCount>& states, uint32_t rows) {
    const uint32_t behind = FlaggedBehind(rows);
    const uint32_t ahead = FlaggedAhead(rows);
    // Only band rows 4..20 are stepped; all other rows keep the state Init gave them.
    for (int32_t i = 4; i <= 20; ++i) {
        // Bit 1 stands for behind and bit 0 for ahead, giving the table's column order: an idle
        // window with ahead only (1) becomes 5, with behind only (2) becomes 4.
        const uint32_t sides = (((behind >> i) & 1u) << 1) | ((ahead >> i) & 1u);
        states[i] = kNextWindowState[states[i]][sides];
    }
}

// Set bits among bits 0..2.
constexpr int32_t kBitsOfThree[8] = {0, 1, 1, 2, 1, 2, 2, 3};

// Set bits of rows band-1..band+1.
int32_t RowsAround(uint32_t rows, int32_t band) {
    // For band 0 the upward shift puts a zero in place of the missing row -1. Otherwise bits 0..2
    // are rows band-1..band+1, so rows 0b1110 at band 2 give window 0b111, which counts 3.
    const uint32_t window = band == 0 ? rows << 1 : rows >> (band - 1);
    return kBitsOfThree[window & 7u];
}

// Bit r set where the states of band row r equal `state`.
uint32_t RowsInState(const std::array<int32_t, kBandRowCount>& states, int32_t state) {
    uint32_t rows = 0;
    for (int32_t r = 0; r < kBandRowCount; ++r) {
        if (states[r] == state) {
            rows |= 1u << r;
        }
    }
    return rows;
}

int32_t Majority(int32_t votesFor1, int32_t votesFor2) {
    // Equal counts, including both zero, give 0, which means no direction.
    if (votesFor1 > votesFor2) {
        return 1;
    }
    return votesFor2 > votesFor1 ? 2 : 0;
}

}  // namespace

void StripRecord::Init(int32_t first, int32_t last, int32_t bandRows) {
    firstColumn = first;
    lastColumn = last;
    rows = bandRows;
    // Starting at 1 means a window must first go idle before it can take a direction, since state
    // 1 only ever leaves to 0.
    movingState.fill(1);
    motionState.fill(1);
    window.fill(8);
}

void StripRecord::UpdateWindows(uint32_t movingRows, uint32_t motionRows) {
    StepWindows(movingState, movingRows);
    StepWindows(motionState, motionRows);
}

bool C_HMotionVoter::Init(int32_t width, int32_t height) {
    Free();
    m_width = width;
    m_height = height;
    // Band rows are four pixel rows each. Only heights giving exactly kBandRowCount of them are
    // accepted, because each band row needs its own bit in the uint32_t masks.
    m_bandRows = height / 4;
    // Columns past the last whole strip are ignored: width 102 gives 25 strips, covering columns
    // 0..99.
    m_stripCount = width / kStripWidth;
    if (m_bandRows != kBandRowCount || m_stripCount <= 0) {
        return false;
    }
    // The vector growth and make_unique may throw bad_alloc, and every failure path calls Free, so
    // a failed Init leaves nothing half built.
    try {
        m_strips.resize(m_stripCount);
        m_motionBlocks.reserve(m_stripCount);
        m_strongBlocks.reserve(m_stripCount);
        for (int32_t j = 0; j < m_stripCount; ++j) {
            const int32_t first = j * kStripWidth;
            const int32_t last = first + kStripWidth - 1;
            m_strips[j].Init(first, last, m_bandRows);
            m_motionBlocks.push_back(std::make_unique<C_HMotionBlockEx>());
            m_strongBlocks.push_back(std::make_unique<C_HMotionBlockEx>());
            if (!m_motionBlocks[j]->Init(first, last, m_bandRows) ||
                !m_strongBlocks[j]->Init(first, last, m_bandRows)) {
                Free();
                return false;
            }
        }
        m_movingRows.resize(m_stripCount);
        m_motionRows.resize(m_stripCount);
        m_strongRows.resize(m_stripCount);
        m_stripVotes.resize(m_stripCount);
        m_motionVotes.resize(m_stripCount);
        m_strongVotes.resize(m_stripCount);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    if (!m_movingOut.Allocate(width) || !m_motionOut.Allocate(width) ||
        !m_strongOut.Allocate(width)) {
        Free();
        return false;
    }
    // CopyLabelled writes through m_lists, so it is only set after all three Allocate calls have
    // succeeded.
    m_lists = LabelledRunLists{m_movingOut.List(), m_motionOut.List(), m_strongOut.List()};
    return true;
}

void C_HMotionVoter::Free() {
    // Assigning fresh vectors, unlike clear, also hands back their capacity.
    m_strips = std::vector<StripRecord>();
    m_motionBlocks = std::vector<std::unique_ptr<C_HMotionBlockEx>>();
    m_strongBlocks = std::vector<std::unique_ptr<C_HMotionBlockEx>>();
    m_movingRows = std::vector<uint32_t>();
    m_motionRows = std::vector<uint32_t>();
    m_strongRows = std::vector<uint32_t>();
    m_stripVotes = std::vector<RowVotes>();
    m_motionVotes = std::vector<RowVotes>();
    m_strongVotes = std::vector<RowVotes>();
    m_movingOut.Free();
    m_motionOut.Free();
    m_strongOut.Free();
    m_lists = LabelledRunLists{};
    // The input pointer is dropped as well, so SetInput must be called again after a new Init.
    m_input = nullptr;
    m_stripCount = 0;
}

void C_HMotionVoter::MarkStripRows(const BandRunList& list, std::vector<uint32_t>& rows) const {
    std::fill(rows.begin(), rows.end(), 0u);
    for (int32_t band = 0; band < m_bandRows; ++band) {
        const BandRun* run = list.Row(band);
        for (int32_t k = 0; k < list.count[band]; ++k) {
            // Start is clamped to 0 and the end strip to the last strip: a run from 5 to 13 marks
            // strips 1..3.
            const int32_t first = std::max(run[k].start, 0) / kStripWidth;
            const int32_t last = std::min(run[k].end / kStripWidth, m_stripCount - 1);
            for (int32_t j = first; j <= last; ++j) {
                rows[j] |= 1u << band;
            }
        }
    }
}

void C_HMotionVoter::UpdateStrips() {
    MarkStripRows(m_input->moving, m_movingRows);
    MarkStripRows(m_input->motion, m_motionRows);
    MarkStripRows(m_input->strong, m_strongRows);
    for (int32_t j = 0; j < m_stripCount; ++j) {
        StripRecord& strip = m_strips[j];
        strip.UpdateWindows(m_movingRows[j], m_motionRows[j]);
        // A row votes only where the moving and motion machines both reached the same directional
        // state: 2 for increasing rows, 3 for decreasing.
        m_stripVotes[j] = {RowsInState(strip.movingState, 2) & RowsInState(strip.motionState, 2),
                           RowsInState(strip.movingState, 3) & RowsInState(strip.motionState, 3)};
        C_HMotionBlockEx& motion = *m_motionBlocks[j];
        motion.Detector(0).UpdateSeen(m_movingRows[j]);
        motion.Detector(1).UpdateSeen(m_movingRows[j]);
        motion.Detector(2).UpdateSeen(m_motionRows[j]);
        motion.Detector(3).UpdateSeen(m_motionRows[j]);
        m_motionVotes[j] = BlockVotes(motion);
        C_HMotionBlockEx& strong = *m_strongBlocks[j];
        strong.Detector(0).UpdateSeen(m_strongRows[j]);
        strong.Detector(1).UpdateSeen(m_strongRows[j]);
        m_strongVotes[j] = BlockVotes(strong);
    }
}

// The first detector of the block that reaches a band row decides its vote: detectors 0 and 2
// follow fronts towards increasing rows, 1 and 3 towards decreasing rows.
RowVotes C_HMotionVoter::BlockVotes(const C_HMotionBlockEx& block) {
    const uint32_t r0 = block.Detector(0).ReachedRows();
    const uint32_t r1 = block.Detector(1).ReachedRows();
    const uint32_t r2 = block.Detector(2).ReachedRows();
    const uint32_t r3 = block.Detector(3).ReachedRows();
    // Increasing needs detector 0, or detector 2 without detector 1. Decreasing needs no detector
    // 0 and either 1, or 3 without 2. The masks therefore never share a bit; r0=0, r1=0, r2=1
    // votes increasing.
    return {r0 | (~r1 & r2), ~r0 & (r1 | (~r2 & r3))};
}

// 1 or 2 when the strip's rows around the band agree more often on one direction, else 0.
int32_t C_HMotionVoter::StripVote(int32_t strip, int32_t band) const {
    // Each direction is counted over up to three neighbouring band rows, so one row disagreeing
    // can be outvoted.
    const RowVotes& votes = m_stripVotes[strip];
    return Majority(RowsAround(votes.towardsIncreasing, band),
                    RowsAround(votes.towardsDecreasing, band));
}

void C_HMotionVoter::LabelMovingRuns() {
    const BandRunList& moving = m_input->moving;
    for (int32_t band = 0; band < m_bandRows; ++band) {
        BandRun* run = moving.Row(band);
        for (int32_t k = 0; k < moving.count[band]; ++k) {
            // Indexed by StripVote's result. Slot 0 collects the undecided strips, and Majority
            // ignores it.
            int32_t votes[3] = {};
            const int32_t first = std::max(run[k].start, 0) / kStripWidth;
            const int32_t last = std::min(run[k].end / kStripWidth, m_stripCount - 1);
            for (int32_t j = first; j <= last; ++j) {
                ++votes[StripVote(j, band)];
            }
            // The label is written in place into the input's moving list. For example, strips
            // voting 1, 1, 2, 0 count {1, 2, 1} and give label 1.
            run[k].label = Majority(votes[1], votes[2]);
        }
    }
}

int32_t C_HMotionVoter::LabelFromBlocks(const std::vector<RowVotes>& blocks, int32_t start,
                                        int32_t end, int32_t band) const {
    int32_t votes[3] = {};
    const int32_t first = std::max(start, 0) / kStripWidth;
    const int32_t last = std::min(end / kStripWidth, m_stripCount - 1);
    for (int32_t j = first; j <= last; ++j) {
        // Each overlapped strip adds at most one vote per direction, taken from its block's bit
        // for this band row.
        votes[1] += (blocks[j].towardsIncreasing >> band) & 1u;
        votes[2] += (blocks[j].towardsDecreasing >> band) & 1u;
    }
    return Majority(votes[1], votes[2]);
}

void C_HMotionVoter::CopyLabelled(const BandRunList& from, const BandRunList& to,
                                  const std::vector<RowVotes>& blocks) const {
    for (int32_t band = 0; band < m_bandRows; ++band) {
        const BandRun* source = from.Row(band);
        BandRun* target = to.Row(band);
        // Runs beyond the target's room are dropped, and the count records only what was copied.
        const int32_t n = std::min(from.count[band], to.Room());
        for (int32_t k = 0; k < n; ++k) {
            target[k] = BandRun{source[k].start, source[k].end,
                                LabelFromBlocks(blocks, source[k].start, source[k].end, band)};
        }
        to.count[band] = n;
    }
}

void C_HMotionVoter::CollectLabelledRuns() {
    // Moving and motion runs are both labelled from the motion blocks, and strong runs from the
    // strong blocks, using the masks UpdateStrips stored.
    CopyLabelled(m_input->moving, m_lists.moving, m_motionVotes);
    CopyLabelled(m_input->motion, m_lists.motion, m_motionVotes);
    CopyLabelled(m_input->strong, m_lists.strong, m_strongVotes);
}
