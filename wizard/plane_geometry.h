// The wizard's top view of the work zone and the vanishing point of the road edges.
#pragma once

#include <cstdint>

#include "engine/calibration/zone_transform.h"  // Multiply3x3, MapThroughMatrix

// The plane has lanes x 100 columns across the road and 288 rows, 12 per metre; column 0 lies
// on the left edge and row 287 at the zone start nearest the camera. A maps picture pixels to
// plane pixels and B plane pixels to picture pixels. imagePoints (pixels) and groundPoints
// (metres) are four pairs; the edges are x1, y1, x2, y2 with end 1 the lower one on screen.
// Fails, writing nothing, on a horizontal edge, a failed homography, a point on a horizon, a
// road narrower than 1 cm or any result that is not finite.
bool BuildProjectionTransform(const double imagePoints[8], const double groundPoints[8],
                              const double leftEdge[4], const double rightEdge[4], int32_t width,
                              int32_t height, int32_t lanes, double A[9], double B[9],
                              double* metresPerColumn, double* metresPerRow);

// The point with the least sum of squared distances to the lines of the two edges (left,
// right; x1, y1, x2, y2 each): their crossing point. Horizontal edges are left out. Fails,
// writing nothing, for a picture height of 1 or less, fewer than two lines or parallel lines.
bool FindVanishingPoint(const int32_t edges[2][4], int32_t height, double* vx, double* vy);
