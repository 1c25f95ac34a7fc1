// Singular value decomposition A = U diag(s) V^T of an m x n matrix with m >= n >= 1:
// Householder bidiagonalisation, then implicit shifted QR sweeps with Givens rotations,
// splitting and deflation, and chasing of negligible diagonal elements; the values are made
// non-negative and sorted in descending order. Every transformation is recorded, and U and V
// are formed by replaying the records on identities.
#pragma once

#include <cstdint>

#include "matrix/diagonal_matrix.h"
#include "matrix/factorization_algorithm.h"

class ASingularValueDecomposition : public AFactorizationAlgorithm {
public:
    // tolerance: relative tolerance of the split and zero tests.
    explicit ASingularValueDecomposition(double tolerance) : tolerance_(tolerance) {}

    // Records, in order: the Householder reflectors, the rotations, a right sign matrix, a left
    // and a right permutation, and last the diagonal of singular values, so that
    // L A R = diag(s) over the left and right factors in recording order.
    void factorize(const MGeneralMatrix& a, Composition& composition) override;
    // Replaces u (m x m), s (m x n, n values) and v (n x n).
    void decompose(const MGeneralMatrix& a, MGeneralMatrix& u, MDiagonalMatrix& s,
                   MGeneralMatrix& v);

    // False when the input held an infinite or NaN value or the iteration ran out of sweeps;
    // the values are then those reached when it stopped.
    bool converged() const { return converged_; }

private:
    // One implicit shifted sweep over the block lo..hi; false when the shift is not finite
    // (entries whose squares overflow), which no further sweep would mend.
    bool qrSweep(int32_t lo, int32_t hi);
    // Empties row i (d_i negligible) by left rotations against d_(i+1) .. d_hi.
    void chaseZero(int32_t i, int32_t hi);
    // Signs, sorting and the diagonal of singular values.
    void finish();

    double tolerance_;
    MTwoDiagonalMatrix bidiagonal_;
    bool converged_ = true;
};
