#include "engine/frame/prj_image_builder.h"

#include <cstring>

#include "engine/frame/edge_images.h"
#include "engine/primitives/image_primitives.h"

namespace {

constexpr int32_t kBackgroundBlock = 128;  // analysed frames per background mean

// Images come cleared, so pixels that no step writes (borders, the previous images before the
// second frame, the background before its first block) read as 0.
template <typename Pixel, typename Alloc>
bool AllocateCleared(Pixel*& image, Alloc alloc, int32_t width, int32_t height) {
    int32_t step = 0;
    image = alloc(width, height, &step);
    if (image == nullptr) {
        return false;
    }
    std::memset(image, 0, static_cast<size_t>(step) * height);
    return true;
}

template <typename Pixel>
void Release(Pixel*& image) {
    ImgFree(image);
    image = nullptr;
}

}  // namespace

bool C_PrjImageBuilder::Init(const PrjImageParams& params) {
    Free();
    m_params = params;
    const int32_t PW = params.planeWidth, PH = params.planeHeight;
    const int32_t HW = PW / 2, HH = PH / 2;
    // The plane has a spare row: the edge images read two bytes past its last pixel.
    bool ok = BuildLut() && AllocateCleared(m_prj, ImgAlloc8, PW, PH + 1) &&
              AllocateCleared(m_edgeRows, ImgAlloc16, EdgeScratchStride(PW), kEdgeScratchRows) &&
              AllocateCleared(m_bgAcc, ImgAlloc16, PW, PH) &&
              AllocateCleared(m_bg8, ImgAlloc8, PW, PH) &&
              AllocateCleared(m_work8, ImgAlloc8, PW, PH);
    for (int i = 0; ok && i < 2; ++i) {
        ok = AllocateCleared(m_mag[i], ImgAlloc16, PW, PH) &&
             AllocateCleared(m_halfB[i], ImgAlloc16, HW, HH) &&
             AllocateCleared(m_halfC[i], ImgAlloc16, HW, HH);
    }
    if (!ok) {
        Free();
        return false;
    }
    m_current = 1;
    m_blockCount = 0;
    return true;
}

void C_PrjImageBuilder::Free() {
    Release(m_lut.entries);
    Release(m_lut.outsideRuns);
    m_lut = PrjLookupTable{};
    Release(m_prj);
    Release(m_edgeRows);
    for (int i = 0; i < 2; ++i) {
        Release(m_mag[i]);
        Release(m_halfB[i]);
        Release(m_halfC[i]);
    }
    Release(m_bgAcc);
    Release(m_bg8);
    Release(m_work8);
}

void C_PrjImageBuilder::Process(const uint8_t* frame) {
    m_current = 1 - m_current;
    Resample(frame);
    EdgeImages();
    AccumulateBackground();
}

void C_PrjImageBuilder::Resample(const uint8_t* frame) {
    // Entry 0 stands for "outside the picture"; the frame belongs to the host and is not ours
    // to mark, so those pixels are cleared after a loop that samples every entry alike (an
    // entry 0 reads frame[0]). Locals keep the byte stores from forcing the members to be
    // reloaded.
    const int32_t* entries = m_lut.entries;
    uint8_t* prj = m_prj;
    const int32_t count = m_lut.count;
    // Eight samples are put together in one (little-endian) word and halved at once, so that a
    // pixel costs two loads and an eighth of a store; the mask keeps each byte's bit 0 from
    // shifting into the byte below.
    // A host's frame has usually left the caches, and the samples scatter over it: each word
    // asks for the frame line of the samples some plane rows ahead, so that the loads find them.
    constexpr int32_t kPrefetchAhead = 1024;
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        if (k + kPrefetchAhead < count) {
            __builtin_prefetch(frame + entries[k + kPrefetchAhead]);
        }
        uint64_t word = 0;
        for (int32_t j = 0; j < 8; ++j) {
            word |= uint64_t{frame[entries[k + j]]} << (8 * j);
        }
        word = (word >> 1) & 0x7f7f7f7f7f7f7f7full;
        std::memcpy(prj + k, &word, sizeof word);
    }
    for (; k < count; ++k) {
        prj[k] = frame[entries[k]] >> 1;
    }
    const int32_t* run = m_lut.outsideRuns;
    for (int32_t i = 0; i < m_lut.outsideRunCount; ++i, run += 2) {
        std::memset(prj + run[0], 0, static_cast<size_t>(run[1]));
    }
}

void C_PrjImageBuilder::EdgeImages() {
    MakeEdgeImages(m_prj, m_params.planeWidth, m_params.planeHeight,
                   {m_mag[m_current], m_halfB[m_current], m_halfC[m_current], m_edgeRows});
}

void C_PrjImageBuilder::AccumulateBackground() {
    const int32_t count = m_lut.count;
    const uint8_t* prj = m_prj;
    int16_t* bgAcc = m_bgAcc;
    if (m_blockCount == 0) {
        for (int32_t k = 0; k < count; ++k) {
            bgAcc[k] = prj[k];
        }
    } else {
        for (int32_t k = 0; k < count; ++k) {
            bgAcc[k] = static_cast<int16_t>(bgAcc[k] + prj[k]);
        }
    }
    if (++m_blockCount == kBackgroundBlock) {
        uint8_t* bg8 = m_bg8;
        for (int32_t k = 0; k < count; ++k) {
            bg8[k] = static_cast<uint8_t>(bgAcc[k] >> 7);
        }
        m_blockCount = 0;
    }
}

void C_PrjImageBuilder::GetImages(PrjImageSet& out) const {
    const int32_t previous = 1 - m_current;
    out.prj = m_prj;
    out.mag = m_mag[m_current];
    out.magPrev = m_mag[previous];
    out.halfB = m_halfB[m_current];
    out.halfBPrev = m_halfB[previous];
    out.halfC = m_halfC[m_current];
    out.halfCPrev = m_halfC[previous];
    out.bg8 = m_bg8;
    out.work8 = m_work8;
}
