// Permutation P with (P x)_j = x_p[j]: row j holds its one in column p[j].
#pragma once

#include <cstdint>
#include <vector>

#include "matrix/matrix.h"

class MPermutationMatrix : public MElementaryMatrix {
public:
    explicit MPermutationMatrix(std::vector<int32_t> p);

    void solve(VectorIter x) const override;
    void solveTransposed(VectorIter x) const override { multiply(x); }
    void multiply(VectorIter x) const override;
    void multiplyLeft(const MatrixIter& m) const override;
    void multiplyTransposed(VectorIter x) const override { solve(x); }
    void multiplyRight(const MatrixIter& m) const override;

    const std::vector<int32_t>& entries() const { return p_; }

private:
    std::vector<int32_t> p_;
};
