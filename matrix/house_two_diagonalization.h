// Householder bidiagonalisation of an m x n matrix with m >= n >= 1: records H_L(i) for every
// column, H_R(i) while i + 2 < n, and last the bidiagonal result as an MTwoDiagonalMatrix, so
// that H_L(n-1) ... H_L(0) A H_R(0) ... H_R(n-3) is that bidiagonal.
#pragma once

#include "matrix/factorization_algorithm.h"

class AHouseTwoDiagonalization : public AFactorizationAlgorithm {
public:
    void factorize(const MGeneralMatrix& a, Composition& composition) override;
};
