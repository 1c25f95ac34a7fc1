// The per-pixel loops of the vertical-edge analysis. They are written with SSE2, which every
// x86-64 processor has, so each processor class computes the same bytes; written plainly, their
// mask logic turns into branches and the compiler leaves them scalar.
#pragma once

#include <cstdint>

// Frames of the block in which abs(cur) >= 300, cur >= 200 and cur <= -200; keep 0 restarts the
// counts, 0xFF adds to them.
void VEdgeCountFrames(const int16_t* cur, uint8_t keep, uint8_t* wide, uint8_t* pos, uint8_t* neg,
                      int32_t n);

// 255 where a count reached frames (>= 1), 0 elsewhere.
void VEdgeCountReached(const uint8_t* count, uint8_t frames, uint8_t* mask, int32_t n);

// Per half-grid column k of one plane row: how many of plane pixels 2k and 2k+1 differ from the
// background mean by 20 or more (0..2). The last column has no sample and counts none. w >= 16.
void VEdgeCountForeground(const uint8_t* prj, const uint8_t* bg8, uint8_t* samples, int32_t w);

// Foreground level of a half-grid row from the samples of the plane rows above and below it:
// 255 * count / 4 for the count of its four samples. w >= 16.
void VEdgeForegroundLevel(const uint8_t* above, const uint8_t* below, uint8_t* level, int32_t w);

// Four half-grid rows (w pixels each, packed) reduced to one band row of each mask: strong edges
// (abs(cur) >= 1300) and weak ones (>= 300, carrying the foreground level) where any row holds
// one, moving edges (abs(cur) >= 500 and abs(cur - prev) >= 500) where all rows do; an edge is
// left out where the static mask of its sign (of any sign, for moving) is set. Set cells hold
// the mask byte widened with its sign (-1 for 255). w >= 16.
struct VEdgeBandSource {
    const int16_t* cur;
    const int16_t* prev;
    const uint8_t* staticWide;
    const uint8_t* staticPos;
    const uint8_t* staticNeg;
    const uint8_t* level;
};
void VEdgeReduceBand(const VEdgeBandSource& source, int32_t w, int32_t* strong, int32_t* weak,
                     int32_t* moving);
