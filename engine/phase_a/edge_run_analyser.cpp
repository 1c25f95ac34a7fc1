#include "engine/phase_a/edge_run_analyser.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "engine/phase_a/span_overlap.h"

namespace {

constexpr int32_t kMinRunLength = 8;
constexpr int32_t kRowsPerBand = 4;

bool Overlaps(const BandRun& run, int32_t start, int32_t end) {
    return Overlap(run.start, run.end, start, end) > 0;
}

// Columns from the first to the last run of one band row that overlap [start, end]; false when
// none does.
bool OverlappingSpan(const BandRunList& list, int32_t band, int32_t start, int32_t end,
                     int32_t& first, int32_t& last) {
    bool found = false;
    const BandRun* run = list.Row(band);
    for (int32_t k = 0; k < list.count[band]; ++k) {
        if (Overlaps(run[k], start, end)) {
            if (!found) {
                first = run[k].start;
            }
            last = run[k].end;
            found = true;
        }
    }
    return found;
}

}  // namespace

void SplitMovingCandidate(int32_t start, int32_t end, int32_t posFirst, int32_t posLast,
                          int32_t negFirst, int32_t negLast, BandRun out[2]) {
    const bool posLeft = posFirst < negFirst || (posFirst == negFirst && posLast <= negLast);
    const int32_t leftLast = posLeft ? posLast : negLast;
    const int32_t rightFirst = posLeft ? negFirst : posFirst;
    const int32_t cut = std::clamp((leftLast + rightFirst) / 2, start, end - 1);
    out[0] = BandRun{start, cut, 0};
    out[1] = BandRun{cut + 1, end, 0};
}

bool C_EdgeRunAnalyser::Init(int32_t width, int32_t height) {
    Free();
    if (width < 4) {
        return false;  // a band row needs its four border cells
    }
    m_width = width;
    m_height = height;
    m_region = ImgSize{width, height};
    m_toggle = 1;
    int32_t step = 0;
    bool ok = (m_diff = ImgAlloc16(width, height, &step)) != nullptr;
    for (uint8_t*& mask : m_masks) {
        ok = ok && (mask = ImgAlloc8(width, height, &step)) != nullptr;
    }
    const int32_t bandCells = width * kBandRowCount;
    ok = ok && (m_bands = new (std::nothrow) int32_t[kMasks * bandCells]()) != nullptr;
    for (BandRunStorage* list : {&m_moving[0], &m_moving[1], &m_strong[0], &m_strong[1], &m_motion,
                                 &m_posEdge, &m_negEdge, &m_posEdgeWeak, &m_negEdgeWeak}) {
        ok = ok && list->Allocate(width);
    }
    if (!ok) {
        Free();
    }
    return ok;
}

void C_EdgeRunAnalyser::Free() {
    ImgFree(m_diff);
    m_diff = nullptr;
    for (uint8_t*& mask : m_masks) {
        ImgFree(mask);
        mask = nullptr;
    }
    delete[] m_bands;
    m_bands = nullptr;
    for (BandRunStorage* list : {&m_moving[0], &m_moving[1], &m_strong[0], &m_strong[1], &m_motion,
                                 &m_posEdge, &m_negEdge, &m_posEdgeWeak, &m_negEdgeWeak}) {
        list->Free();
    }
}

void C_EdgeRunAnalyser::Process(const EdgeRunInput* input) {
    m_toggle = 1 - m_toggle;
    ComputeMasks(*input);
    ReduceBands();
    const int32_t bandCells = m_width * kBandRowCount;
    ExtractRuns(m_bands + kChange * bandCells, m_motion.List());
    ExtractRuns(m_bands + kStrong * bandCells, m_strong[m_toggle].List());
    ExtractRuns(m_bands + kPosEdge * bandCells, m_posEdge.List());
    ExtractRuns(m_bands + kPosEdgeWeak * bandCells, m_posEdgeWeak.List());
    ExtractRuns(m_bands + kNegEdge * bandCells, m_negEdge.List());
    ExtractRuns(m_bands + kNegEdgeWeak * bandCells, m_negEdgeWeak.List());
    ExtractMovingRuns(m_bands + kMoving * bandCells, m_moving[m_toggle].List());
}

void C_EdgeRunAnalyser::GetLists(EdgeRunLists* lists) const {
    lists->moving = m_moving[m_toggle].List();
    lists->movingPrev = m_moving[1 - m_toggle].List();
    lists->motion = m_motion.List();
    lists->strong = m_strong[m_toggle].List();
    lists->strongPrev = m_strong[1 - m_toggle].List();
    lists->posEdge = m_posEdge.List();
    lists->negEdge = m_negEdge.List();
    lists->posEdgeWeak = m_posEdgeWeak.List();
    lists->negEdgeWeak = m_negEdgeWeak.List();
}

// The masks of 255 and 0 over the half grid, all images with packed rows.
void C_EdgeRunAnalyser::ComputeMasks(const EdgeRunInput& input) {
    const int32_t step16 = 2 * m_width;
    const int32_t step8 = m_width;
    const ImgSize size = m_region;
    const auto compare = [&](const int16_t* src, int16_t value, ImgCompareOp op, uint8_t* dst) {
        ImgCompareConst16(src, step16, value, dst, step8, size, op);
    };
    const auto both = [&](uint8_t* dst) {
        ImgAnd8(input.work8A, step8, input.work8B, step8, dst, step8, size);
    };
    ImgSub16Scaled(input.halfCPrev, step16, input.halfC, step16, m_diff, step16, size, 0);
    ImgAbs16(m_diff, step16, input.work16A, step16, size);
    compare(input.work16A, 250, ImgCmpGreaterEqual, m_masks[kChange]);

    compare(m_diff, 400, ImgCmpGreaterEqual, input.work8A);
    compare(input.halfC, 400, ImgCmpGreaterEqual, input.work8B);
    both(m_masks[kPosEdge]);
    compare(m_diff, 250, ImgCmpGreaterEqual, input.work8A);
    compare(input.halfC, 250, ImgCmpGreaterEqual, input.work8B);
    both(m_masks[kPosEdgeWeak]);

    compare(m_diff, -400, ImgCmpLessEqual, input.work8A);
    compare(input.halfC, -400, ImgCmpLessEqual, input.work8B);
    both(m_masks[kNegEdge]);
    compare(m_diff, -250, ImgCmpLessEqual, input.work8A);
    compare(input.halfC, -250, ImgCmpLessEqual, input.work8B);
    both(m_masks[kNegEdgeWeak]);

    compare(input.work16A, 400, ImgCmpGreaterEqual, input.work8A);
    ImgAbs16(input.halfC, step16, input.work16A, step16, size);
    compare(input.work16A, 400, ImgCmpGreaterEqual, input.work8B);
    both(m_masks[kMoving]);
    compare(input.work16A, 600, ImgCmpGreaterEqual, m_masks[kStrong]);
}

// Band cell (i, x) of every mask is the OR of its mask pixels in rows 4i..4i+3, in one pass.
void C_EdgeRunAnalyser::ReduceBands() {
    const int32_t a = m_width;
    const int32_t bandCells = a * kBandRowCount;
    const int32_t bandRows = std::min(kBandRowCount, m_height / kRowsPerBand);
    for (int32_t m = 0; m < kMasks; ++m) {
        const uint8_t* mask = m_masks[m];
        int32_t* bands = m_bands + m * bandCells;
        for (int32_t i = 0; i < bandRows; ++i) {
            const uint8_t* rows = mask + i * kRowsPerBand * a;
            int32_t* band = bands + i * a;
            for (int32_t x = 0; x < a; ++x) {
                band[x] = rows[x] | rows[a + x] | rows[2 * a + x] | rows[3 * a + x];
            }
        }
    }
}

template <typename Found>
void C_EdgeRunAnalyser::ScanBandRow(int32_t* row, Found found) const {
    const int32_t a = m_width;
    row[0] = row[1] = row[a - 2] = row[a - 1] = 0;
    int32_t x = 2;
    while (x < a - 2) {
        if (row[x] == 0) {
            ++x;
            continue;
        }
        const int32_t start = x;
        while (row[x] != 0) {
            ++x;  // stops at the cleared cell a-2 at the latest
        }
        if (x - start >= kMinRunLength) {
            found(start, x - 1);
        }
    }
}

// Band row 23 is never scanned and the runs of band row 0 are discarded.
void C_EdgeRunAnalyser::ExtractRuns(int32_t* bands, const BandRunList& list) const {
    for (int32_t i = 0; i < kBandRowCount - 1; ++i) {
        list.count[i] = 0;
        ScanBandRow(bands + i * m_width, [&](int32_t start, int32_t end) {
            list.Append(i, BandRun{start, end, 0});
        });
    }
    list.count[0] = 0;
    list.count[kBandRowCount - 1] = 0;
}

// As ExtractRuns; a candidate that overlaps runs of both edge polarities is replaced by two
// runs. A band row keeps its runs in column order and drops those past its room.
void C_EdgeRunAnalyser::ExtractMovingRuns(int32_t* bands, const BandRunList& list) const {
    const BandRunList& pos = m_posEdge.List();
    const BandRunList& neg = m_negEdge.List();
    for (int32_t i = 0; i < kBandRowCount - 1; ++i) {
        list.count[i] = 0;
        ScanBandRow(bands + i * m_width, [&](int32_t start, int32_t end) {
            int32_t posFirst = 0;
            int32_t posLast = 0;
            int32_t negFirst = 0;
            int32_t negLast = 0;
            if (OverlappingSpan(pos, i, start, end, posFirst, posLast) &&
                OverlappingSpan(neg, i, start, end, negFirst, negLast)) {
                BandRun halves[2];
                SplitMovingCandidate(start, end, posFirst, posLast, negFirst, negLast, halves);
                list.Append(i, halves[0]);
                list.Append(i, halves[1]);
            } else {
                list.Append(i, BandRun{start, end, 0});
            }
        });
    }
    list.count[0] = 0;
    list.count[kBandRowCount - 1] = 0;
}
