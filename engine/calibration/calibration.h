// The engine's calibration: projective maps between the picture and the projection plane.
#pragma once

#include <cstdint>

#include "engine/orvex64.h"

struct EngineCalibration {
    float A[9];  // picture -> plane
    float B[9];  // plane -> picture
    float metresPerColumn;
    float metresPerRow;
    int32_t lanes;
    uint32_t directions[6];
    int32_t shares[6];
};
static_assert(sizeof(EngineCalibration) == 132);

// ORVEX_OK, or ORVEX_ERR_PARAMS when the plane transform cannot be computed.
int32_t BuildCalibration(const ORVEX_InitParams& params, EngineCalibration& out);

bool ComputePlaneTransform(const double imagePoints[8], const double groundPoints[8],
                           const double leftEdge[4], const double rightEdge[4], int32_t frameWidth,
                           int32_t frameHeight, int32_t lanes, double A[9], double B[9],
                           double* metresPerColumn, double* metresPerRow);

// Maps a point through m, rounding half away from zero and keeping the low 16 bits.
// Fails, leaving out unwritten, when the point maps to infinity or beyond the int32 range.
bool MapPoint(const ORVEX_Point& in, const double m[9], ORVEX_Point& out);
