/*
 * Each Process call counts, for every half-grid pixel, how often the edge response passed three
 * thresholds in the current block of 128 calls. At the end of a block, pixels counted at least 30
 * times are marked static. The call then fills the lent foreground image from the projection plane
 * and the background. Last, it reduces each band of four half-grid rows into the three band masks,
 * leaving static edges out. Init must succeed before Process.
 */
#include "engine/phase_a/vedge_analyser.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "engine/phase_a/vedge_kernels.h"
#include "engine/primitives/image_primitives.h"

namespace {

constexpr int32_t kRowsPerBand = 4;
constexpr int32_t kBandRows = 24;
constexpr uint8_t kStaticFrames = 30;
constexpr int32_t kNarrowestPlane = 32;  // the kernels walk 16 half-grid columns at a time
static_assert(C_VEdgeAnalyser::kBlockLength <= 255, "a byte holds the counts of a block");

}  // namespace

bool C_VEdgeAnalyser::Init(int32_t planeWidth, int32_t planeHeight) {
    Free();
    // The kernels need 16 half-grid columns, which is 32 plane columns.
    if (planeWidth < kNarrowestPlane) {
        return false;
    }
    m_planeWidth = planeWidth;
    m_width = planeWidth / 2;
    m_height = planeHeight / 2;
    m_blockCounter = 0;
    const int32_t w = m_width;
    const int32_t h = m_height;
    int32_t step = 0;
    bool ok = true;
    // Once ok is false, && skips the remaining allocations, and Free releases the ones that
    // succeeded.
    for (uint8_t** image :
         {&m_wideCount, &m_posCount, &m_negCount, &m_staticWide, &m_staticPos, &m_staticNeg}) {
        ok = ok && (*image = ImgAlloc8(w, h, &step)) != nullptr;
    }
    for (uint8_t** row : {&m_samplesAbove, &m_samplesBelow}) {
        ok = ok && (*row = ImgAlloc8(w, 1, &step)) != nullptr;
    }
    for (int32_t** band : {&m_vertStrong, &m_vertWeak, &m_vertMoving}) {
        // The trailing () zeroes the band masks, so bands that ReduceBands never writes stay zero.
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
    for (uint8_t** image : {&m_wideCount, &m_posCount, &m_negCount, &m_staticWide, &m_staticPos,
                            &m_staticNeg, &m_samplesAbove, &m_samplesBelow}) {
        ImgFree(*image);
        *image = nullptr;
    }
    for (int32_t** band : {&m_vertStrong, &m_vertWeak, &m_vertMoving}) {
        delete[] * band;
        *band = nullptr;
    }
}

void C_VEdgeAnalyser::Process(const VEdgeInput* input) {
    // The counters restart with the first frame of every block.
    VEdgeCountFrames(input->halfB, m_blockCounter == 0 ? 0 : 0xFF, m_wideCount, m_posCount,
                     m_negCount, m_width * m_height);
    // The static masks change only here, once per 128 calls.
    if (++m_blockCounter == kBlockLength) {
        LearnStaticEdges();
        m_blockCounter = 0;
    }
    SampleForeground(*input);
    ReduceBands(*input);
}

void C_VEdgeAnalyser::LearnStaticEdges() {
    const int32_t n = m_width * m_height;
    // A pixel is static when it passed a threshold in at least 30 of the block's 128 frames.
    VEdgeCountReached(m_wideCount, kStaticFrames, m_staticWide, n);
    VEdgeCountReached(m_posCount, kStaticFrames, m_staticPos, n);
    VEdgeCountReached(m_negCount, kStaticFrames, m_staticNeg, n);
}

// The foreground level of every half-grid row into the lent foreground image. Row i samples plane
// rows 2i and 2i+2, so the last row has no sample and its level is 0; each plane row is sampled
// once.
void C_VEdgeAnalyser::SampleForeground(const VEdgeInput& input) {
    const int32_t w = m_width;
    const auto sample = [&](int32_t planeRow, uint8_t* samples) {
        const int32_t first = planeRow * m_planeWidth;
        VEdgeCountForeground(input.prj + first, input.bg8 + first, samples, w);
    };
    sample(0, m_samplesBelow);
    for (int32_t i = 0; i + 1 < m_height; ++i) {
        // After the swap, the old lower sample is the upper one. Example: row 0 uses plane rows 0
        // and 2, and row 1 reuses row 2 with row 4.
        std::swap(m_samplesAbove, m_samplesBelow);
        sample(2 * i + 2, m_samplesBelow);
        VEdgeForegroundLevel(m_samplesAbove, m_samplesBelow, input.foreground + i * w, w);
    }
    std::memset(input.foreground + (m_height - 1) * w, 0, static_cast<size_t>(w));
}

void C_VEdgeAnalyser::ReduceBands(const VEdgeInput& input) {
    const int32_t w = m_width;
    // Example: a plane height of 192 gives a half grid of 96 rows, which makes 24 bands. A shorter
    // grid fills fewer bands.
    const int32_t bandRows =
        m_height / kRowsPerBand < kBandRows ? m_height / kRowsPerBand : kBandRows;
    for (int32_t b = 0; b < bandRows; ++b) {
        // Offset of the band's first row in the packed half-grid images; each band's mask row is w
        // cells.
        const int32_t first = b * kRowsPerBand * w;
        const VEdgeBandSource source{input.halfB + first,  input.halfBPrev + first,
                                     m_staticWide + first, m_staticPos + first,
                                     m_staticNeg + first,  input.foreground + first};
        VEdgeReduceBand(source, w, m_vertStrong + b * w, m_vertWeak + b * w, m_vertMoving + b * w);
    }
}
