#include "engine/calibration/zone_transform.h"

#include <cfloat>
#include <cmath>

#include "engine/calibration/calibration_solver.h"

namespace {

// Ground positions are whole centimetres: a narrower road is below what a scene can express.
constexpr double kMinRoadWidthMetres = 0.01;

bool AllFinite(const double* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// Inverse slope dx/dy of an edge; the edge must not be horizontal.
double InverseSlope(const double edge[4]) {
    return (edge[2] - edge[0]) / (edge[3] - edge[1]);
}

// Where the left edge's line leaves the picture through its bottom row or, when that point
// lies outside, through the left or right border.
bool FootOfLeftEdge(const double edge[4], int32_t width, int32_t height, double& fx, double& fy) {
    const double s = InverseSlope(edge);
    const double x1 = edge[0], y1 = edge[1];
    const double r = (height - 1 - y1) * s + x1;
    if (r < 0) {
        fx = 0;
        fy = y1 - x1 / s;
    } else if (r > width - 1) {
        fx = width - 1;
        fy = (width - 1 - x1) / s + y1;
    } else {
        fx = r;
        fy = height - 1;
    }
    return std::isfinite(fx) && std::isfinite(fy);
}

// Where the right edge's line leaves the picture through its bottom row or right border.
bool FootOfRightEdge(const double edge[4], int32_t width, int32_t height, double& fx, double& fy) {
    const double s = InverseSlope(edge);
    const double x1 = edge[0], y1 = edge[1];
    fx = (height - 1 - y1) * s + x1;
    fy = height - 1;
    if (fx > width - 1) {
        fx = width - 1;
        fy = (width - 1 - x1) / s + y1;
    }
    return std::isfinite(fx) && std::isfinite(fy);
}

}  // namespace

void Multiply3x3(const double A[9], const double B[9], double C[9]) {
    double product[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            product[3 * r + c] =
                A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
        }
    }
    for (int i = 0; i < 9; ++i) {
        C[i] = product[i];
    }
}

bool MapThroughMatrix(const double m[9], double x, double y, double& X, double& Y) {
    const double w = m[6] * x + m[7] * y + m[8];
    if (!(std::fabs(w) >= DBL_EPSILON)) {
        return false;
    }
    X = (m[0] * x + m[1] * y + m[2]) / w;
    Y = (m[3] * x + m[4] * y + m[5]) / w;
    return true;
}

bool BuildZoneTransform(const ZoneLayout& layout, const double imagePoints[8],
                        const double groundPoints[8], const double leftEdge[4],
                        const double rightEdge[4], int32_t width, int32_t height, int32_t lanes,
                        ZoneTransform& out) {
    if (rightEdge[1] == rightEdge[3] || leftEdge[1] == leftEdge[3]) {
        return false;
    }
    double A[9];
    if (!ComputeHomography4(imagePoints, groundPoints, A) || !AllFinite(A, 9)) {
        return false;
    }

    // Ground coordinates with the foot of the left edge as origin and the edge along +y.
    double footX, footY, g1x, g1y, g2x, g2y, fx, fy;
    if (!FootOfLeftEdge(leftEdge, width, height, footX, footY) ||
        !MapThroughMatrix(A, leftEdge[0], leftEdge[1], g1x, g1y) ||
        !MapThroughMatrix(A, leftEdge[2], leftEdge[3], g2x, g2y) ||
        !MapThroughMatrix(A, footX, footY, fx, fy)) {
        return false;
    }
    const double length = std::sqrt((g2x - g1x) * (g2x - g1x) + (g2y - g1y) * (g2y - g1y));
    const double L = (g2x - g1x) / length;
    const double M = (g2y - g1y) / length;
    if (!std::isfinite(L) || !std::isfinite(M) || !std::isfinite(fx) || !std::isfinite(fy)) {
        return false;
    }
    const double T[9] = {M, -L, L * fy - M * fx, L, M, -(M * fy + L * fx), 0, 0, 1};
    Multiply3x3(T, A, A);

    double roadWidth, unused;
    if (!MapThroughMatrix(A, rightEdge[0], rightEdge[1], roadWidth, unused) ||
        !(std::fabs(roadWidth) >= kMinRoadWidthMetres) || !std::isfinite(roadWidth)) {
        return false;
    }

    // Move the zone start along the road when the right edge's point across from it lies
    // right of or below the picture, so that the first row meets the right edge inside it.
    double B[9], ix, iy;
    if (!Invert3x3(A, B) || !MapThroughMatrix(B, roadWidth, 0, ix, iy)) {
        return false;
    }
    if (ix > width - 1 || iy > height - 1) {
        double rx, ry, unusedX, alongRoad;
        if (!FootOfRightEdge(rightEdge, width, height, rx, ry) ||
            !MapThroughMatrix(A, rx, ry, unusedX, alongRoad) || !std::isfinite(alongRoad)) {
            return false;
        }
        for (int c = 0; c < 3; ++c) {
            A[3 + c] -= alongRoad * A[6 + c];
        }
    }

    // In double: a lane count from a file can be large enough to overflow 32 bits.
    const double columnsPerMetre = double(lanes) * layout.columnsPerLane / roadWidth;
    for (int c = 0; c < 3; ++c) {
        A[3 + c] *= layout.rowsPerMetre;
        A[c] *= columnsPerMetre;
    }
    const double flip[9] = {1, 0, 0, 0, -1, double(layout.rowCount - 1), 0, 0, 1};
    Multiply3x3(flip, A, A);

    if (!AllFinite(A, 9) || !Invert3x3(A, B) || !AllFinite(B, 9)) {
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        out.A[i] = A[i];
        out.B[i] = B[i];
    }
    out.metresPerColumn = 1 / columnsPerMetre;
    out.metresPerRow = 1.0 / layout.rowsPerMetre;
    return true;
}
