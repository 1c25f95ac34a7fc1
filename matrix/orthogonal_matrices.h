// Orthogonal elementary factors: plane (Givens) rotations and Householder reflectors. For an
// orthogonal A, A^-1 = A^T, so solving is multiplying by the transpose.
#pragma once

#include <cstdint>
#include <vector>

#include "matrix/matrix.h"

class MOrthogonalElementaryMatrix : public MElementaryMatrix {
public:
    using MElementaryMatrix::MElementaryMatrix;

    void solve(VectorIter x) const override { multiplyTransposed(x); }
    void solveTransposed(VectorIter x) const override { multiply(x); }
};

// Identity except G(i,i) = c, G(i,k) = s, G(k,i) = -s, G(k,k) = c, with i < k.
class MGivensRotationMatrix : public MOrthogonalElementaryMatrix {
public:
    MGivensRotationMatrix(int32_t order, int32_t i, int32_t k)
        : MOrthogonalElementaryMatrix(order, order), i_(i), k_(k) {}

    // Chooses c, s with s a + c b = 0: G^T takes (a, b) to (r, 0).
    void zeroSecond(double a, double b);
    // Chooses c, s with c a - s b = 0: G^T takes (a, b) to (0, r).
    void zeroFirst(double a, double b);

    void multiply(VectorIter x) const override;
    void multiplyLeft(const MatrixIter& m) const override;
    void multiplyTransposed(VectorIter x) const override;
    void multiplyRight(const MatrixIter& m) const override;

    double c() const { return c_; }
    double s() const { return s_; }

private:
    int32_t i_;
    int32_t k_;
    double c_ = 1.0;
    double s_ = 0.0;
};

// H = I + beta v v^T on the last L coordinates of whatever it is applied to (v_0 = 1).
class MHouseholderMatrix : public MOrthogonalElementaryMatrix {
public:
    // From the segment of x between its position and its end; maps that segment onto
    // (-sign(x_0) |x|, 0, ..., 0).
    MHouseholderMatrix(int32_t order, VectorIter x);

    void multiply(VectorIter x) const override;
    void multiplyLeft(const MatrixIter& m) const override;
    void multiplyTransposed(VectorIter x) const override { multiply(x); }
    void multiplyRight(const MatrixIter& m) const override;

    double beta() const { return beta_; }
    const std::vector<double>& vector() const { return v_; }

private:
    double beta_;
    std::vector<double> v_;
};
