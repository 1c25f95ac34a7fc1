/*
 * Applies S by negating, in place, each vector entry, block row (S M) or block column (M S) whose
 * flag is false; entries flagged true are left untouched.
 */
#include "matrix/reflexion_matrix.h"

#include <utility>

MReflexionMatrix::MReflexionMatrix(std::vector<bool> signs)
    : MElementaryMatrix(static_cast<int32_t>(signs.size()), static_cast<int32_t>(signs.size())),
      signs_(std::move(signs)) {}

// Reads one flag per entry of x, so signs_ needs at least x.size() entries.
void MReflexionMatrix::multiply(VectorIter x) const {
    for (size_t i = 0; i < x.size(); ++i) {
        if (!signs_[i]) {
            x[i] = -x[i];
        }
    }
}

void MReflexionMatrix::multiplyLeft(const MatrixIter& m) const {
    for (size_t i = 0; i < m.blockRows(); ++i) {
        if (!signs_[i]) {
            for (size_t c = 0; c < m.columns(); ++c) {
                m.element(i, c) = -m.element(i, c);
            }
        }
    }
}

void MReflexionMatrix::multiplyRight(const MatrixIter& m) const {
    for (size_t i = 0; i < m.columns(); ++i) {
        if (!signs_[i]) {
            for (size_t r = 0; r < m.blockRows(); ++r) {
                m.element(r, i) = -m.element(r, i);
            }
        }
    }
}
