/*
 * A plane rotation acting on coordinates i_ and k_ only: zeroSecond or zeroFirst pick c and s from
 * a pair of values, and each apply method reads both coordinates before overwriting either.
 */
#include <cmath>

#include "matrix/orthogonal_matrices.h"

// Divides by the larger of |a| and |b| so t lies in [-1, 1] and t * t cannot overflow; e.g. a = 3,
// b = 4 gives t = -0.75, s = 0.8, c = -0.6, and G^T maps (3, 4) to (-5, 0).
void MGivensRotationMatrix::zeroSecond(double a, double b) {
    if (b == 0.0) {
        c_ = 1.0;
        s_ = 0.0;
    } else if (std::fabs(b) > std::fabs(a)) {
        const double t = -(a / b);
        s_ = 1.0 / std::sqrt(t * t + 1.0);
        c_ = s_ * t;
    } else {
        const double t = -(b / a);
        c_ = 1.0 / std::sqrt(t * t + 1.0);
        s_ = c_ * t;
    }
}

// Same scaling; e.g. a = 3, b = 4 gives t = 0.75, c = 0.8, s = 0.6, so c a - s b = 0.
void MGivensRotationMatrix::zeroFirst(double a, double b) {
    if (a == 0.0) {
        c_ = 1.0;
        s_ = 0.0;
    } else if (std::fabs(b) > std::fabs(a)) {
        const double t = a / b;
        c_ = 1.0 / std::sqrt(t * t + 1.0);
        s_ = c_ * t;
    } else {
        const double t = b / a;
        s_ = 1.0 / std::sqrt(t * t + 1.0);
        c_ = s_ * t;
    }
}

void MGivensRotationMatrix::multiply(VectorIter x) const {
    double& xi = x[static_cast<size_t>(i_)];
    double& xk = x[static_cast<size_t>(k_)];
    const double a = xi;
    const double b = xk;
    xi = s_ * b + c_ * a;
    xk = c_ * b - s_ * a;
}

void MGivensRotationMatrix::multiplyTransposed(VectorIter x) const {
    double& xi = x[static_cast<size_t>(i_)];
    double& xk = x[static_cast<size_t>(k_)];
    const double a = xi;
    const double b = xk;
    xi = c_ * a - s_ * b;
    xk = c_ * b + s_ * a;
}

void MGivensRotationMatrix::multiplyLeft(const MatrixIter& m) const {
    for (size_t c = 0; c < m.columns(); ++c) {
        multiply(m.column(c));
    }
}

// M G changes only columns i_ and k_ of the block, so the block's column numbering must match the
// rotation's.
void MGivensRotationMatrix::multiplyRight(const MatrixIter& m) const {
    const size_t i = static_cast<size_t>(i_);
    const size_t k = static_cast<size_t>(k_);
    for (size_t r = 0; r < m.blockRows(); ++r) {
        const double a = m.element(r, i);
        const double b = m.element(r, k);
        m.element(r, i) = a * c_ - b * s_;
        m.element(r, k) = b * c_ + a * s_;
    }
}
