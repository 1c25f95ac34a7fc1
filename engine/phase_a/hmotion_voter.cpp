#include "engine/phase_a/hmotion_voter.h"

#include <algorithm>
#include <new>

namespace {

// Next state of one window state machine from the flagged rows behind (i-4..i-1) and ahead
// (i..i+3) of its band row.
int32_t StepWindow(int32_t state, int32_t before, int32_t after) {
    if (before + after == 0) {
        return 0;
    }
    switch (state) {
        case 0:
            if (before > 0 && after > 0) {
                return 1;
            }
            return before == 0 ? 5 : 4;
        case 4:
            return after > 0 ? 2 : 4;
        case 5:
            return before > 0 ? 3 : 5;
        default:
            return state;
    }
}

int32_t CountBits(uint32_t bits) {
    return __builtin_popcount(bits);
}

// Rows as a sorted list, for the detectors.
int32_t RowList(uint32_t bits, std::array<int32_t, kBandRowCount>& rows) {
    int32_t n = 0;
    for (int32_t r = 0; r < kBandRowCount; ++r) {
        if (bits & (1u << r)) {
            rows[n++] = r;
        }
    }
    return n;
}

int32_t Majority(int32_t votesFor1, int32_t votesFor2) {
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
    movingState.fill(1);
    motionState.fill(1);
    window.fill(8);
}

void StripRecord::UpdateWindows(uint32_t movingRows, uint32_t motionRows) {
    for (int32_t i = 4; i <= 20; ++i) {
        const uint32_t behind = 0xFu << (i - 4);
        const uint32_t ahead = 0xFu << i;
        movingState[i] = StepWindow(movingState[i], CountBits(movingRows & behind),
                                    CountBits(movingRows & ahead));
        motionState[i] = StepWindow(motionState[i], CountBits(motionRows & behind),
                                    CountBits(motionRows & ahead));
    }
}

bool C_HMotionVoter::Init(int32_t width, int32_t height) {
    Free();
    m_width = width;
    m_height = height;
    m_bandRows = height / 4;
    m_stripCount = width / kStripWidth;
    if (m_bandRows != kBandRowCount || m_stripCount <= 0) {
        return false;
    }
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
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    if (!m_movingOut.Allocate(width) || !m_motionOut.Allocate(width) ||
        !m_strongOut.Allocate(width)) {
        Free();
        return false;
    }
    m_lists = LabelledRunLists{m_movingOut.List(), m_motionOut.List(), m_strongOut.List()};
    return true;
}

void C_HMotionVoter::Free() {
    m_strips = std::vector<StripRecord>();
    m_motionBlocks = std::vector<std::unique_ptr<C_HMotionBlockEx>>();
    m_strongBlocks = std::vector<std::unique_ptr<C_HMotionBlockEx>>();
    m_movingRows = std::vector<uint32_t>();
    m_motionRows = std::vector<uint32_t>();
    m_strongRows = std::vector<uint32_t>();
    m_movingOut.Free();
    m_motionOut.Free();
    m_strongOut.Free();
    m_lists = LabelledRunLists{};
    m_input = nullptr;
    m_stripCount = 0;
}

void C_HMotionVoter::MarkStripRows(const BandRunList& list, std::vector<uint32_t>& rows) const {
    std::fill(rows.begin(), rows.end(), 0u);
    for (int32_t band = 0; band < m_bandRows; ++band) {
        const BandRun* run = list.Row(band);
        for (int32_t k = 0; k < list.count[band]; ++k) {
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
        m_strips[j].UpdateWindows(m_movingRows[j], m_motionRows[j]);
    }
    std::array<int32_t, kBandRowCount> rows;
    for (int32_t j = 0; j < m_stripCount; ++j) {
        C_HMotionBlockEx& motion = *m_motionBlocks[j];
        int32_t n = RowList(m_movingRows[j], rows);
        motion.Detector(0).Update(n, rows.data());
        motion.Detector(1).Update(n, rows.data());
        n = RowList(m_motionRows[j], rows);
        motion.Detector(2).Update(n, rows.data());
        motion.Detector(3).Update(n, rows.data());
        C_HMotionBlockEx& strong = *m_strongBlocks[j];
        n = RowList(m_strongRows[j], rows);
        strong.Detector(0).Update(n, rows.data());
        strong.Detector(1).Update(n, rows.data());
    }
}

// 1 or 2 when the strip's rows around the band agree more often on one direction, else 0.
int32_t C_HMotionVoter::StripVote(int32_t strip, int32_t band) const {
    const StripRecord& record = m_strips[strip];
    int32_t towardsIncreasing = 0;
    int32_t towardsDecreasing = 0;
    for (int32_t r = std::max(band - 1, 0); r <= std::min(band + 1, m_bandRows - 1); ++r) {
        if (record.movingState[r] == 2 && record.motionState[r] == 2) {
            ++towardsIncreasing;
        } else if (record.movingState[r] == 3 && record.motionState[r] == 3) {
            ++towardsDecreasing;
        }
    }
    return Majority(towardsIncreasing, towardsDecreasing);
}

void C_HMotionVoter::LabelMovingRuns() {
    const BandRunList& moving = m_input->moving;
    for (int32_t band = 0; band < m_bandRows; ++band) {
        BandRun* run = moving.Row(band);
        for (int32_t k = 0; k < moving.count[band]; ++k) {
            int32_t votes[3] = {};
            const int32_t first = std::max(run[k].start, 0) / kStripWidth;
            const int32_t last = std::min(run[k].end / kStripWidth, m_stripCount - 1);
            for (int32_t j = first; j <= last; ++j) {
                ++votes[StripVote(j, band)];
            }
            run[k].label = Majority(votes[1], votes[2]);
        }
    }
}

int32_t C_HMotionVoter::LabelFromBlocks(
    const std::vector<std::unique_ptr<C_HMotionBlockEx>>& blocks, int32_t start, int32_t end,
    int32_t band) {
    int32_t votes[3] = {};
    const int32_t stripCount = static_cast<int32_t>(blocks.size());
    const int32_t first = std::max(start, 0) / kStripWidth;
    const int32_t last = std::min(end / kStripWidth, stripCount - 1);
    for (int32_t j = first; j <= last; ++j) {
        for (int32_t d = 0; d < 4; ++d) {
            if (blocks[j]->Detector(d).Reaches(band)) {
                ++votes[d % 2 == 0 ? 1 : 2];
                break;
            }
        }
    }
    return Majority(votes[1], votes[2]);
}

void C_HMotionVoter::CopyLabelled(
    const BandRunList& from, const BandRunList& to,
    const std::vector<std::unique_ptr<C_HMotionBlockEx>>& blocks) const {
    for (int32_t band = 0; band < m_bandRows; ++band) {
        const BandRun* source = from.Row(band);
        BandRun* target = to.Row(band);
        const int32_t n = std::min(from.count[band], to.Room());
        for (int32_t k = 0; k < n; ++k) {
            target[k] = BandRun{source[k].start, source[k].end,
                                LabelFromBlocks(blocks, source[k].start, source[k].end, band)};
        }
        to.count[band] = n;
    }
}

void C_HMotionVoter::CollectLabelledRuns() {
    CopyLabelled(m_input->moving, m_lists.moving, m_motionBlocks);
    CopyLabelled(m_input->motion, m_lists.motion, m_motionBlocks);
    CopyLabelled(m_input->strong, m_lists.strong, m_strongBlocks);
}
