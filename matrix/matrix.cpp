/*
 * Builds block solves from the per-vector solve and solveTransposed, so factor matrices only
 * override those.
 */
#include "matrix/matrix.h"

void MMatrix::solveLeft(const MatrixIter& m) const {
    for (int32_t c = 0; c < cols_; ++c) {
        solve(m.column(static_cast<size_t>(c)));
    }
}

void MMatrix::solveRight(const MatrixIter& m) const {
    for (int32_t r = 0; r < rows_; ++r) {
        solveTransposed(m.row(static_cast<size_t>(r)));
    }
}
