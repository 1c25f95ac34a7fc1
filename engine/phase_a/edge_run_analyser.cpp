#include "engine/phase_a/edge_run_analyser.h"

#include <algorithm>
#include <bit>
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

// Keeps bit x of a band row where bits x..x+7 are all set, and x is one of the allowed bits:
// the first cells of runs at least 8 long, each run of n cells leaving a run of n - 7 cells
// that starts where it starts. False when none is left.
bool KeepLongRunStarts(uint64_t* row, const uint64_t* allowed, int32_t width) {
    static_assert(kMinRunLength == 8);
    const int32_t words = BandBitWords(width);
    // Runs of 2, then 4, then 8 set bits, each step over the row in place: word w takes bits of
    // word w + 1, which the step has not changed yet.
    for (const int32_t shift : {1, 2, 4}) {
        for (int32_t w = 0; w < words; ++w) {
            const uint64_t next = w + 1 < words ? row[w + 1] : 0;
            row[w] &= (row[w] >> shift) | (next << (64 - shift));
        }
    }
    uint64_t any = 0;
    for (int32_t w = 0; w < words; ++w) {
        row[w] &= allowed[w];
        any |= row[w];
    }
    return any != 0;
}

// The first column from `from` on whose bit equals `set`, or width when there is none.
inline int32_t NextCell(const uint64_t* row, int32_t from, int32_t width, bool set) {
    const int32_t words = BandBitWords(width);
    int32_t w = from / 64;
    if (w >= words) {
        return width;
    }
    uint64_t bits = (set ? row[w] : ~row[w]) & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++w == words) {
            return width;
        }
        bits = set ? row[w] : ~row[w];
    }
    return std::min(w * 64 + std::countr_zero(bits), width);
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
    if (width < 4 || height <= 0) {
        return false;  // a band row needs its four border cells
    }
    m_width = width;
    m_height = height;
    // Band row 0 is discarded and band row 23 never scanned.
    m_lastBand = std::min(kBandRowCount - 2, height / kRowsPerBand - 1);
    m_toggle = 1;
    const int64_t words = int64_t{kBandMaskCount} * kBandRowCount * BandBitWords(width);
    m_bits.reset(new (std::nothrow) uint64_t[words]());
    m_allowedStarts.reset(new (std::nothrow) uint64_t[BandBitWords(width)]());
    bool ok = m_bits != nullptr && m_allowedStarts != nullptr;
    if (ok) {
        // Runs lie within columns 2..width-3, the border cells being cleared.
        for (int32_t x = 2; x + kMinRunLength - 1 <= width - 3; ++x) {
            m_allowedStarts[x / 64] |= uint64_t{1} << (x % 64);
        }
    }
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
    m_bits.reset();
    m_allowedStarts.reset();
    for (BandRunStorage* list : {&m_moving[0], &m_moving[1], &m_strong[0], &m_strong[1], &m_motion,
                                 &m_posEdge, &m_negEdge, &m_posEdgeWeak, &m_negEdgeWeak}) {
        list->Free();
    }
}

void C_EdgeRunAnalyser::Process(const EdgeRunInput* input) {
    m_toggle = 1 - m_toggle;
    ComputeBits(*input);
    ExtractRuns(kBandChange, m_motion.List());
    ExtractRuns(kBandStrong, m_strong[m_toggle].List());
    ExtractRuns(kBandPosEdge, m_posEdge.List());
    ExtractRuns(kBandPosEdgeWeak, m_posEdgeWeak.List());
    ExtractRuns(kBandNegEdge, m_negEdge.List());
    ExtractRuns(kBandNegEdgeWeak, m_negEdgeWeak.List());
    ExtractMovingRuns(m_moving[m_toggle].List());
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

// Band cell (i, x) of every mask holds when its mask holds at a pixel of rows 4i..4i+3.
void C_EdgeRunAnalyser::ComputeBits(const EdgeRunInput& input) {
    const int64_t bandPixels = int64_t{kRowsPerBand} * m_width;
    for (int32_t i = 1; i <= m_lastBand; ++i) {
        uint64_t* bits[kBandMaskCount];
        for (int32_t m = 0; m < kBandMaskCount; ++m) {
            bits[m] = Bits(static_cast<BandMask>(m), i);
        }
        BandRowBits(input.halfC + i * bandPixels, input.halfCPrev + i * bandPixels, m_width, bits);
    }
}

template <typename Found>
void C_EdgeRunAnalyser::ScanBandRow(uint64_t* row, Found found) const {
    const int32_t a = m_width;
    if (!KeepLongRunStarts(row, m_allowedStarts.get(), a)) {
        return;
    }
    int32_t x = 0;
    while ((x = NextCell(row, x, a, true)) < a) {
        // A long run's starts end 7 cells before it, at column a-10 at the latest.
        const int32_t startsEnd = NextCell(row, x, a, false);
        found(x, startsEnd + kMinRunLength - 2);
        x = startsEnd;
    }
}

void C_EdgeRunAnalyser::ExtractRuns(BandMask mask, const BandRunList& list) const {
    list.ClearCounts();
    for (int32_t i = 1; i <= m_lastBand; ++i) {
        ScanBandRow(Bits(mask, i), [&](int32_t start, int32_t end) {
            list.Append(i, BandRun{start, end, 0});
        });
    }
}

// As ExtractRuns; a candidate that overlaps runs of both edge polarities is replaced by two
// runs. A band row keeps its runs in column order and drops those past its room.
void C_EdgeRunAnalyser::ExtractMovingRuns(const BandRunList& list) const {
    const BandRunList& pos = m_posEdge.List();
    const BandRunList& neg = m_negEdge.List();
    list.ClearCounts();
    for (int32_t i = 1; i <= m_lastBand; ++i) {
        ScanBandRow(Bits(kBandMoving, i), [&](int32_t start, int32_t end) {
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
}
