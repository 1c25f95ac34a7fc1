#include "wizard/plane_geometry.h"

#include <cfloat>
#include <cmath>

bool BuildProjectionTransform(const double imagePoints[8], const double groundPoints[8],
                              const double leftEdge[4], const double rightEdge[4], int32_t width,
                              int32_t height, int32_t lanes, double A[9], double B[9],
                              double* metresPerColumn, double* metresPerRow) {
    ZoneTransform zone;
    if (!BuildZoneTransform(kWizardPlaneLayout, imagePoints, groundPoints, leftEdge, rightEdge,
                            width, height, lanes, zone)) {
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        A[i] = zone.A[i];
        B[i] = zone.B[i];
    }
    *metresPerColumn = zone.metresPerColumn;
    *metresPerRow = zone.metresPerRow;
    return true;
}

bool FindVanishingPoint(const int32_t edges[2][4], int32_t height, double* vx, double* vy) {
    if (height <= 1) {
        return false;
    }
    // Differences and products of far-apart file coordinates overflow 32 bits: use doubles.
    double saa = 0, sab = 0, sbb = 0, sac = 0, sbc = 0;
    double a[2], b[2], n[2];
    int lines = 0;
    for (int e = 0; e < 2; ++e) {
        const double xa = edges[e][0], ya = edges[e][1], xb = edges[e][2], yb = edges[e][3];
        if (ya == yb) {
            continue;
        }
        const double A = yb - ya, B = xa - xb, C = xa * yb - xb * ya;
        const double N = A * A + B * B;
        saa += 2 * A * A / N;
        sab += 2 * A * B / N;
        sbb += 2 * B * B / N;
        sac += 2 * A * C / N;
        sbc += 2 * B * C / N;
        a[lines] = A, b[lines] = B, n[lines] = N;
        ++lines;
    }
    if (lines < 2) {
        return false;
    }
    // For two lines sbb * saa - sab^2 equals 4 sin^2 of the angle between them. Formed from the
    // sums it keeps rounding noise above the threshold for parallel lines; formed from the
    // cross product of the normals it is 0 for them.
    const double cross = a[0] * b[1] - a[1] * b[0];
    const double det = 4 * cross * cross / (n[0] * n[1]);
    if (!(det >= DBL_EPSILON)) {
        return false;
    }
    const double x = (sbb * sac - sbc * sab) / det;
    const double y = (sbc * saa - sab * sac) / det;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    *vx = x;
    *vy = y;
    return true;
}
