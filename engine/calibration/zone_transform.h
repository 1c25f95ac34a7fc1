// The rectified top view of the work zone between the two road edges.
// One construction serves the engine's projection plane and the wizard's preview plane;
// they differ only in resolution, so both libraries agree on where a scene's zone lies.
#pragma once

#include <cstdint>

struct ZoneLayout {
    int32_t columnsPerLane;
    int32_t rowsPerMetre;
    int32_t rowCount;  // rowCount / rowsPerMetre metres of road, last row nearest the camera
};

inline constexpr ZoneLayout kEnginePlaneLayout{64, 8, 192};
inline constexpr ZoneLayout kWizardPlaneLayout{100, 12, 288};

// C = A * B; all reads happen before the writes, so C may alias A or B.
void Multiply3x3(const double A[9], const double B[9], double C[9]);

// Maps (x, y) through m. Fails when the point lies on the horizon of m (denominator within
// DBL_EPSILON of zero, or not a number).
bool MapThroughMatrix(const double m[9], double x, double y, double& X, double& Y);

struct ZoneTransform {
    double A[9];  // picture -> plane
    double B[9];  // plane -> picture
    double metresPerColumn;
    double metresPerRow;
};

// Column 0 lies on the left edge, column lanes * columnsPerLane at the road width measured
// square to the left edge at the right edge's lower end; the last row is the zone start near
// the camera. imagePoints and groundPoints are four pairs (pixels, metres); the edges are
// x1, y1, x2, y2 with end 1 the lower one on screen. Fails, writing nothing, on a horizontal
// edge, a failed homography, a point on a horizon, a road narrower than 1 cm or any non-finite
// result.
bool BuildZoneTransform(const ZoneLayout& layout, const double imagePoints[8],
                        const double groundPoints[8], const double leftEdge[4],
                        const double rightEdge[4], int32_t width, int32_t height, int32_t lanes,
                        ZoneTransform& out);
