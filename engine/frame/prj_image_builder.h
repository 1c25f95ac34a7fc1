// Frame preparation: resamples each analysed frame into the projection plane through a lookup
// table and derives the gradient, edge and background images the later stages work on.
#pragma once

#include <cstdint>

#include "engine/frame/prj_image.h"

// Per plane pixel, the index x + W * y of the picture pixel it samples, or 0 when that pixel
// lies outside the picture (the top-left pixel itself is therefore never sampled).
struct PrjLookupTable {
    int32_t* entries = nullptr;  // planeWidth * planeHeight, row by row
    int32_t planeWidth = 0;
    int32_t planeHeight = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t count = 0;
    // The runs of consecutive entries 0, as (first index, length) pairs: the resampling reads
    // every entry alike and clears these runs afterwards.
    int32_t* outsideRuns = nullptr;
    int32_t outsideRunCount = 0;
};

class C_PrjImageBuilder {
public:
    C_PrjImageBuilder() = default;
    ~C_PrjImageBuilder() { Free(); }
    C_PrjImageBuilder(const C_PrjImageBuilder&) = delete;
    C_PrjImageBuilder& operator=(const C_PrjImageBuilder&) = delete;

    // Builds the lookup table and allocates every image, cleared. Fails, holding nothing, when
    // memory runs out or B has no fixed-point form.
    bool Init(const PrjImageParams& params);
    void Free();
    // One analysed frame of frameWidth x frameHeight bytes; the frame is only read.
    void Process(const uint8_t* frame);
    void GetImages(PrjImageSet& out) const;

    const PrjLookupTable& LookupTable() const { return m_lut; }

private:
    bool BuildLut();
    bool FillLut();
    bool FindOutsideRuns();
    void Resample(const uint8_t* frame);
    void EdgeImages();
    void AccumulateBackground();

    PrjImageParams m_params = {};
    PrjLookupTable m_lut;
    uint8_t* m_prj = nullptr;
    int16_t* m_edgeRows = nullptr;  // scratch rows of the edge images
    int16_t* m_mag[2] = {};
    int16_t* m_halfB[2] = {};
    int16_t* m_halfC[2] = {};
    int16_t* m_bgAcc = nullptr;
    uint8_t* m_bg8 = nullptr;
    uint8_t* m_work8 = nullptr;
    int32_t m_current = 1;
    int32_t m_blockCount = 0;
};
