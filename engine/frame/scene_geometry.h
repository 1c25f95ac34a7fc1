// Road geometry of an instance: the vertical vanishing point seen through a fixed pinhole camera
// and the lean table that the vehicle tracker follows along a vehicle's sides.
#pragma once

#include <cstdint>
#include <memory>

struct C_SceneGeometry {
    int32_t vanishColumn = 0;  // vertical vanishing point, plane coordinates
    int32_t vanishRow = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t planeWidth = 0;
    int32_t planeHeight = 0;
    double M[9] = {};     // plane -> picture
    double Minv[9] = {};  // picture -> plane
    double K[9] = {};     // camera matrix
    double Kinv[9] = {};
    // (planeWidth / 2) x (planeHeight / 8) shifts, band by band; see lean_table.h.
    std::unique_ptr<int32_t[]> leanTable;
};

// Fills geometry from the plane -> picture matrix B and allocates its lean table. Fails with no
// table held when B cannot be inverted, when the vanishing point lies at infinity, or when it
// does not map to a finite plane point within the int32 range (or the table cannot be allocated).
bool ComputeSceneGeometry(C_SceneGeometry& geometry, int32_t W, int32_t H, int32_t PW, int32_t PH,
                          const float B[9]);

// Maps picture point (x, y) through Minv, truncating toward zero. Fails, writing nothing, when the
// denominator is exactly 0 or a coordinate is not finite or beyond the int32 range.
bool MapPointToGrid(int32_t x, int32_t y, const double Minv[9], int32_t* column, int32_t* row);
