/*
 * Applies P by snapshotting the input first, a vector through CopyOf or a block through an
 * MGeneralMatrix copy, because permuting in place would overwrite entries still to be read;
 * multiply gathers x_p[j] into place j and solve scatters entry j to place p[j].
 */
#include "matrix/permutation_matrix.h"

#include <utility>

#include "matrix/general_matrix.h"

namespace {

std::vector<double> CopyOf(const VectorIter& x) {
    std::vector<double> copy(x.size());
    for (size_t k = 0; k < copy.size(); ++k) {
        copy[k] = x[k];
    }
    return copy;
}

}  // namespace

MPermutationMatrix::MPermutationMatrix(std::vector<int32_t> p)
    : MElementaryMatrix(static_cast<int32_t>(p.size()), static_cast<int32_t>(p.size())),
      p_(std::move(p)) {}

// P^-1 = P^T scatters back; e.g. p = (2, 0, 1) takes (a, b, c) to (c, a, b) under multiply, and
// solve returns that to (a, b, c).
void MPermutationMatrix::solve(VectorIter x) const {
    const std::vector<double> old = CopyOf(x);
    for (size_t j = 0; j < old.size(); ++j) {
        x[static_cast<size_t>(p_[j])] = old[j];
    }
}

void MPermutationMatrix::multiply(VectorIter x) const {
    const std::vector<double> old = CopyOf(x);
    for (size_t j = 0; j < old.size(); ++j) {
        x[j] = old[static_cast<size_t>(p_[j])];
    }
}

void MPermutationMatrix::multiplyLeft(const MatrixIter& m) const {
    const MGeneralMatrix old(m);
    for (size_t j = 0; j < m.blockRows(); ++j) {
        const size_t from = static_cast<size_t>(p_[j]);
        if (from != j) {
            for (size_t c = 0; c < m.columns(); ++c) {
                m.element(j, c) = old.element(from, c);
            }
        }
    }
}

// In M P, column j of M moves to column p[j].
void MPermutationMatrix::multiplyRight(const MatrixIter& m) const {
    const MGeneralMatrix old(m);
    for (size_t j = 0; j < m.columns(); ++j) {
        const size_t to = static_cast<size_t>(p_[j]);
        if (to != j) {
            for (size_t r = 0; r < m.blockRows(); ++r) {
                m.element(r, to) = old.element(r, j);
            }
        }
    }
}
