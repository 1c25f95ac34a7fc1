// Vertical-edge analysis: where the road picture has strong vertical edges, weaker ones standing
// on foreground, and moving ones, with edges that stay in place for much of a block of 128
// analysed frames learned as static and left out. Publishes three band masks of the half grid.
#pragma once

#include <cstdint>

// Images of one analysed frame; all with packed rows.
struct VEdgeInput {
    const uint8_t* prj;        // projection plane, planeWidth x planeHeight
    const int16_t* halfB;      // vertical-edge response of the half grid, current frame
    const int16_t* halfBPrev;  // the same of the previous analysed frame
    uint8_t* foreground;  // lent by the frame preparation: the foreground level of the half grid
    const uint8_t* bg8;   // background mean of the projection plane
};

class C_VEdgeAnalyser {
public:
    static constexpr int32_t kBlockLength = 128;

    C_VEdgeAnalyser() = default;
    ~C_VEdgeAnalyser() { Free(); }
    C_VEdgeAnalyser(const C_VEdgeAnalyser&) = delete;
    C_VEdgeAnalyser& operator=(const C_VEdgeAnalyser&) = delete;

    // Called with (lanes * 64, 192); false (holding nothing) when out of memory or the plane is
    // narrower than 32 columns.
    bool Init(int32_t planeWidth, int32_t planeHeight);
    void Free();
    void Process(const VEdgeInput* input);

    // Band masks, half-grid width x 24 cells, non-zero where the band holds the feature in that
    // column; valid and unchanged until the next Process.
    const int32_t* VertStrong() const { return m_vertStrong; }
    const int32_t* VertWeak() const { return m_vertWeak; }
    const int32_t* VertMoving() const { return m_vertMoving; }

private:
    void LearnStaticEdges();
    void SampleForeground(const VEdgeInput& input);
    void ReduceBands(const VEdgeInput& input);

    int32_t m_width = 0;  // half grid
    int32_t m_height = 0;
    int32_t m_planeWidth = 0;
    int32_t m_blockCounter = 0;

    // Frames of the block with abs(cur) >= 300, cur >= 200 and cur <= -200; a block is at most
    // 128 frames, so a byte holds each count.
    uint8_t* m_wideCount = nullptr;
    uint8_t* m_posCount = nullptr;
    uint8_t* m_negCount = nullptr;
    uint8_t* m_staticWide = nullptr;
    uint8_t* m_staticPos = nullptr;
    uint8_t* m_staticNeg = nullptr;
    // Foreground samples of the plane rows above and below a half-grid row, one row each.
    uint8_t* m_samplesAbove = nullptr;
    uint8_t* m_samplesBelow = nullptr;
    int32_t* m_vertStrong = nullptr;
    int32_t* m_vertWeak = nullptr;
    int32_t* m_vertMoving = nullptr;
};
