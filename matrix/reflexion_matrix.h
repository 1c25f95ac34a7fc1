// Sign matrix S = diag(+1 where signs[i] is true, -1 where it is false).
#pragma once

#include <vector>

#include "matrix/matrix.h"

class MReflexionMatrix : public MElementaryMatrix {
public:
    explicit MReflexionMatrix(std::vector<bool> signs);

    // S is diagonal with entries of plus or minus one, so S^-1 = S^T = S and every solve and
    // transposed product reduces to multiply.
    void solve(VectorIter x) const override { multiply(x); }
    void solveTransposed(VectorIter x) const override { multiply(x); }
    void multiply(VectorIter x) const override;
    void multiplyLeft(const MatrixIter& m) const override;
    void multiplyTransposed(VectorIter x) const override { multiply(x); }
    void multiplyRight(const MatrixIter& m) const override;

    const std::vector<bool>& signs() const { return signs_; }

private:
    // One flag per coordinate; false means that coordinate's sign is flipped.
    std::vector<bool> signs_;
};
