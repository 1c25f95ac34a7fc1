/*
 * Derives the projection plane's geometry from the matrix B. ComputeSceneGeometry stores B as M
 * with its inverse and builds a camera matrix K centred on the frame. It takes the plane's normal
 * as the vertical, projects it through K to a vanishing point in the picture, maps that point into
 * the plane with Minv and fills the lean table from it. Every failure returns false with no lean
 * table held.
 */
#include "engine/frame/scene_geometry.h"

#include <new>

#include "engine/calibration/calibration_solver.h"
#include "engine/frame/lean_table.h"

namespace {

constexpr double kFocalLengthPixels = 290.0;

void MultiplyVector(const double m[9], const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    }
}

// Truncates v toward zero; fails on NaN, infinities and values beyond the int32 range.
bool TruncateToInt32(double v, int32_t& out) {
    // The negated comparison also rejects NaN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool MapPointToGrid(int32_t x, int32_t y, const double Minv[9], int32_t* column, int32_t* row) {
    const double px = x, py = y;
    const double d = Minv[6] * px + Minv[7] * py + Minv[8];
    // A zero denominator puts the point at infinity; the quotients are truncated, so (10.9, -0.9)
    // becomes column 10, row 0.
    if (d == 0) {
        return false;
    }
    int32_t c, r;
    if (!TruncateToInt32((Minv[0] * px + Minv[1] * py + Minv[2]) / d, c) ||
        !TruncateToInt32((Minv[3] * px + Minv[4] * py + Minv[5]) / d, r)) {
        return false;
    }
    *column = c;
    *row = r;
    return true;
}

bool ComputeSceneGeometry(C_SceneGeometry& geometry, int32_t W, int32_t H, int32_t PW, int32_t PH,
                          const float B[9]) {
    geometry.leanTable.reset();
    geometry.frameWidth = W;
    geometry.frameHeight = H;
    geometry.planeWidth = PW;
    geometry.planeHeight = PH;
    for (int i = 0; i < 9; ++i) {
        geometry.M[i] = B[i];
    }
    if (!Invert3x3(geometry.M, geometry.Minv)) {
        return false;
    }
    // The principal point is the frame's centre, rounded down: a 705 x 577 frame gives (352, 288).
    const double K[9] = {
        kFocalLengthPixels, 0, double(W >> 1), 0, kFocalLengthPixels, double(H >> 1), 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        geometry.K[i] = K[i];
    }
    if (!Invert3x3(geometry.K, geometry.Kinv)) {
        return false;
    }

    // The plane's column and row axes in camera coordinates; their normal is the vertical.
    const double* M = geometry.M;
    const double columnAxis[3] = {M[0], M[3], M[6]};
    const double rowAxis[3] = {M[1], M[4], M[7]};
    double c1[3], c2[3];
    MultiplyVector(geometry.Kinv, columnAxis, c1);
    MultiplyVector(geometry.Kinv, rowAxis, c2);
    const double normal[3] = {c1[1] * c2[2] - c1[2] * c2[1], c1[2] * c2[0] - c1[0] * c2[2],
                              c1[0] * c2[1] - c1[1] * c2[0]};
    double z[3];
    MultiplyVector(geometry.K, normal, z);
    // When z[2] is 0, the vertical projects to a direction parallel to the picture, so no finite
    // vanishing point exists.
    if (z[2] == 0) {
        return false;
    }
    int32_t vanishX, vanishY;
    if (!TruncateToInt32(z[0] / z[2], vanishX) || !TruncateToInt32(z[1] / z[2], vanishY)) {
        return false;
    }
    if (!MapPointToGrid(vanishX, vanishY, geometry.Minv, &geometry.vanishColumn,
                        &geometry.vanishRow)) {
        return false;
    }

    // The table has half-grid columns by bands of eight plane rows, so a 320 x 480 plane gives 160
    // x 60 entries; the count is taken in size_t so the product cannot overflow int.
    const int32_t width = PW / 2, bands = PH / 8;
    geometry.leanTable.reset(new (std::nothrow) int32_t[static_cast<size_t>(width) * bands]);
    if (!geometry.leanTable) {
        return false;
    }
    FillLeanTable(geometry, geometry.leanTable.get(), width, bands);
    return true;
}
