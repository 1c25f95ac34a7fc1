#include "engine/phase_a/vedge_analyser.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

constexpr int32_t kRowsPerBand = 4;
constexpr int32_t kBandRows = 24;
constexpr int16_t kStaticFrames = 30;

// dst = (a AND NOT staticA) OR (b AND NOT staticB).
void EitherNotStatic(const uint8_t* a, const uint8_t* staticA, const uint8_t* b,
                     const uint8_t* staticB, uint8_t* dst, int32_t n) {
    for (int32_t p = 0; p < n; ++p) {
        dst[p] = static_cast<uint8_t>((a[p] & ~staticA[p]) | (b[p] & ~staticB[p]));
    }
}

void AndNot(const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t n) {
    for (int32_t p = 0; p < n; ++p) {
        dst[p] = static_cast<uint8_t>(a[p] & ~b[p]);
    }
}

void AndInPlace(uint8_t* dst, const uint8_t* src, int32_t n) {
    for (int32_t p = 0; p < n; ++p) {
        dst[p] &= src[p];
    }
}

// Frames of the block in which each condition held; keep 0 restarts the counts.
void CountFrames(const int16_t* cur, int16_t keep, int16_t* wide, int16_t* pos, int16_t* neg,
                 int32_t n) {
    for (int32_t p = 0; p < n; ++p) {
        const int16_t v = cur[p];
        wide[p] = static_cast<int16_t>(keep * wide[p] + (v >= 300 || v <= -300));
        pos[p] = static_cast<int16_t>(keep * pos[p] + (v >= 200));
        neg[p] = static_cast<int16_t>(keep * neg[p] + (v <= -200));
    }
}

void Foreground(const uint8_t* prj, const uint8_t* bg8, uint8_t* f, int32_t n) {
    for (int32_t p = 0; p < n; ++p) {
        const int32_t difference = prj[p] - bg8[p];
        f[p] = (difference >= 20 || difference <= -20) ? 255 : 0;
    }
}

// One row of G from plane rows 2i (top) and 2i+2 (below), columns 0..w-2.
void SampleRow(const uint8_t* top, const uint8_t* below, uint8_t* g, int32_t w) {
    for (int32_t k = 0; k + 1 < w; ++k) {
        g[k] = static_cast<uint8_t>(
            (top[2 * k] + top[2 * k + 1] + below[2 * k] + below[2 * k + 1]) / 4);
    }
}

}  // namespace

bool C_VEdgeAnalyser::Init(int32_t planeWidth, int32_t planeHeight) {
    Free();
    m_planeWidth = planeWidth;
    m_planeHeight = planeHeight;
    m_width = planeWidth / 2;
    m_height = planeHeight / 2;
    m_region = ImgSize{m_width, m_height};
    m_blockCounter = 0;
    const int32_t w = m_width;
    const int32_t h = m_height;
    int32_t step = 0;
    bool ok = true;
    for (int16_t** counter : {&m_wideCount, &m_posCount, &m_negCount}) {
        ok = ok && (*counter = ImgAlloc16(w, h, &step)) != nullptr;
    }
    for (uint8_t** mask : {&m_staticWide, &m_staticPos, &m_staticNeg, &m_moving, &m_movingNotStatic,
                           &m_strong, &m_weak}) {
        ok = ok && (*mask = ImgAlloc8(w, h, &step)) != nullptr;
    }
    for (int32_t** band : {&m_vertStrong, &m_vertWeak, &m_vertMoving}) {
        ok = ok && (*band = new (std::nothrow) int32_t[w * kBandRows]()) != nullptr;
    }
    if (!ok) {
        Free();
        return false;
    }
    // No edge counts as static until the first block has completed.
    for (uint8_t* mask : {m_staticWide, m_staticPos, m_staticNeg}) {
        std::memset(mask, 0, static_cast<size_t>(w) * h);
    }
    return true;
}

void C_VEdgeAnalyser::Free() {
    for (int16_t** counter : {&m_wideCount, &m_posCount, &m_negCount}) {
        ImgFree(*counter);
        *counter = nullptr;
    }
    for (uint8_t** mask : {&m_staticWide, &m_staticPos, &m_staticNeg, &m_moving, &m_movingNotStatic,
                           &m_strong, &m_weak}) {
        ImgFree(*mask);
        *mask = nullptr;
    }
    for (int32_t** band : {&m_vertStrong, &m_vertWeak, &m_vertMoving}) {
        delete[] * band;
        *band = nullptr;
    }
}

void C_VEdgeAnalyser::Process(const VEdgeInput* input) {
    const int32_t n = m_width * m_height;
    const int32_t step16 = 2 * m_width;
    const int32_t step8 = m_width;
    const ImgSize size = m_region;
    const int16_t* cur = input->halfB;
    uint8_t* a8 = input->work8A;
    uint8_t* b8 = input->work8B;
    const auto compare = [&](const int16_t* src, int16_t value, ImgCompareOp op, uint8_t* dst) {
        ImgCompareConst16(src, step16, value, dst, step8, size, op);
    };

    ImgSub16Scaled(input->halfBPrev, step16, cur, step16, input->work16B, step16, size, 0);
    ImgAbs16(input->work16B, step16, input->work16A, step16, size);
    compare(input->work16A, 500, ImgCmpGreaterEqual, a8);
    ImgAbs16(cur, step16, input->work16A, step16, size);
    compare(input->work16A, 500, ImgCmpGreaterEqual, b8);
    ImgAnd8(a8, step8, b8, step8, m_moving, step8, size);

    compare(cur, 1300, ImgCmpGreaterEqual, a8);
    compare(cur, -1300, ImgCmpLessEqual, b8);

    UpdateStatistics(cur);
    if (++m_blockCounter == kBlockLength) {
        LearnStaticEdges();
        m_blockCounter = 0;
    }

    AndNot(m_moving, m_staticWide, m_movingNotStatic, n);
    EitherNotStatic(a8, m_staticPos, b8, m_staticNeg, m_strong, n);
    compare(cur, 300, ImgCmpGreaterEqual, a8);
    compare(cur, -300, ImgCmpLessEqual, b8);
    EitherNotStatic(a8, m_staticPos, b8, m_staticNeg, m_weak, n);

    SampleForeground(*input);
    AndInPlace(m_weak, b8, n);
    ReduceBands();
}

// The counters restart with the first frame of every block.
void C_VEdgeAnalyser::UpdateStatistics(const int16_t* cur) {
    CountFrames(cur, m_blockCounter == 0 ? 0 : 1, m_wideCount, m_posCount, m_negCount,
                m_width * m_height);
}

void C_VEdgeAnalyser::LearnStaticEdges() {
    const int32_t n = m_width * m_height;
    for (int32_t p = 0; p < n; ++p) {
        m_staticWide[p] = m_wideCount[p] >= kStaticFrames ? 255 : 0;
        m_staticPos[p] = m_posCount[p] >= kStaticFrames ? 255 : 0;
        m_staticNeg[p] = m_negCount[p] >= kStaticFrames ? 255 : 0;
    }
}

// Foreground F of the plane into work8A, then its half-resolution samples G into work8B. G uses
// plane rows 2i and 2i+2, which exist for half-grid rows 0..h-2 and columns 0..w-2 only; the
// last row and column have no sample and count as background (G = 0).
void C_VEdgeAnalyser::SampleForeground(const VEdgeInput& input) {
    Foreground(input.prj, input.bg8, input.work8A, m_planeWidth * m_planeHeight);
    const int32_t w = m_width;
    for (int32_t i = 0; i + 1 < m_height; ++i) {
        const uint8_t* top = input.work8A + 2 * i * m_planeWidth;
        SampleRow(top, top + 2 * m_planeWidth, input.work8B + i * w, w);
        input.work8B[i * w + w - 1] = 0;
    }
    std::memset(input.work8B + (m_height - 1) * w, 0, static_cast<size_t>(w));
}

// Set cells of the band masks hold the mask byte widened with its sign (-1 for 255).
void C_VEdgeAnalyser::ReduceBands() {
    const int32_t w = m_width;
    const int32_t bandRows =
        m_height / kRowsPerBand < kBandRows ? m_height / kRowsPerBand : kBandRows;
    for (int32_t b = 0; b < bandRows; ++b) {
        const int32_t first = b * kRowsPerBand * w;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t strong = 0;
            uint8_t weak = 0;
            uint8_t moving = 0xFF;
            for (int32_t r = 0; r < kRowsPerBand; ++r) {
                const int32_t p = first + r * w + x;
                strong |= m_strong[p];
                weak |= m_weak[p];
                moving &= m_movingNotStatic[p];
            }
            m_vertStrong[b * w + x] = static_cast<int8_t>(strong);
            m_vertWeak[b * w + x] = static_cast<int8_t>(weak);
            m_vertMoving[b * w + x] = static_cast<int8_t>(moving);
        }
    }
}
