// The records through which the frame preparation takes its parameters and hands its images on.
#pragma once

#include <cstdint>

struct PrjImageParams {
    int32_t frameWidth;
    int32_t frameHeight;
    int32_t planeWidth;
    int32_t planeHeight;
    float B[9];  // plane -> picture
};
static_assert(sizeof(PrjImageParams) == 52);

// Packed images of the projection plane (planeWidth x planeHeight) and of the half grid
// (planeWidth / 2 x planeHeight / 2), indexed flat. Valid until the stage is freed; which image
// of a pair a pointer names changes with every analysed frame.
struct PrjImageSet {
    const uint8_t* prj;      // the frame resampled into the plane, halved (0..127)
    const int16_t* mag;      // |vertical| + |horizontal| derivative
    const int16_t* magPrev;  // mag of the previous analysed frame
    const int16_t* halfB;    // vertical-edge image of the half grid
    const int16_t* halfBPrev;
    const int16_t* halfC;  // horizontal-edge image of the half grid
    const int16_t* halfCPrev;
    const uint8_t* bg8;  // mean of prj over the last complete block of 128 analysed frames
    uint8_t* work8;      // a plane-sized work image lent to later stages of the same call
};
