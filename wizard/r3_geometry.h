// Points and frames of three-dimensional space for the camera model.
#pragma once

#include "matrix/general_matrix.h"

struct R3Point {
    R3Point() = default;
    R3Point(double x, double y, double z) : x(x), y(y), z(z) {}
    R3Point(const R3Point&) = default;
    R3Point& operator=(const R3Point&) = default;
    virtual ~R3Point() = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline R3Point operator+(const R3Point& a, const R3Point& b) {
    return R3Point(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline R3Point operator-(const R3Point& p) {
    return R3Point(-p.x, -p.y, -p.z);
}

// m is 3 x 3.
inline R3Point operator*(const MGeneralMatrix& m, const R3Point& p) {
    double out[3];
    for (size_t i = 0; i < 3; ++i) {
        const VectorIter row = m.row(i);
        out[i] = row[0] * p.x + row[1] * p.y + row[2] * p.z;
    }
    return R3Point(out[0], out[1], out[2]);
}

// A rotation and an origin; a new frame is the identity at (0, 0, 0).
struct R3Frame {
    R3Frame() { rotation.setIdentity(MSingularMatrix(3)); }
    R3Frame(const R3Frame&) = default;
    R3Frame& operator=(const R3Frame&) = default;
    virtual ~R3Frame() = default;

    MGeneralMatrix rotation;
    R3Point origin;
};
