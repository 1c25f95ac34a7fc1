/*
 * Implements the diagonal factor's products and solves by scaling each element by its diagonal
 * value, and builds the bidiagonal matrix from a general matrix's diagonal and superdiagonal.
 */
#include "matrix/diagonal_matrix.h"

#include <algorithm>

#include "matrix/general_matrix.h"

// A negative shape clamps the value count to 0.
MDiagonalMatrix::MDiagonalMatrix(int32_t rows, int32_t cols)
    : MElementaryMatrix(rows, cols),
      n_(std::min(rows, cols)),
      d_(static_cast<size_t>(std::max(n_, 0)), 0.0) {}

void MDiagonalMatrix::solve(VectorIter x) const {
    // Reads d_ at every index of x, so x must not be longer than n; a zero diagonal value gives an
    // infinite or NaN element.
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = x[i] / d_[i];
    }
}

void MDiagonalMatrix::multiply(VectorIter x) const {
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = d_[i] * x[i];
    }
}

void MDiagonalMatrix::multiplyLeft(const MatrixIter& m) const {
    // D M: row r scales by d_r.
    for (size_t r = 0; r < m.blockRows(); ++r) {
        for (size_t c = 0; c < m.columns(); ++c) {
            m.element(r, c) = d_[r] * m.element(r, c);
        }
    }
}

void MDiagonalMatrix::multiplyRight(const MatrixIter& m) const {
    // M D: column c scales by d_c.
    for (size_t r = 0; r < m.blockRows(); ++r) {
        for (size_t c = 0; c < m.columns(); ++c) {
            m.element(r, c) = d_[c] * m.element(r, c);
        }
    }
}

MTwoDiagonalMatrix::MTwoDiagonalMatrix(const MGeneralMatrix& w)
    : MDiagonalMatrix(w.rows(), w.cols()) {
    // Example: a 3 x 4 w gives d = (w00, w11, w22) and e = (w01, w12); e is empty when n is 0.
    e_.assign(n_ > 0 ? static_cast<size_t>(n_ - 1) : 0, 0.0);
    for (int32_t i = 0; i < n_; ++i) {
        d_[static_cast<size_t>(i)] = w.element(static_cast<size_t>(i), static_cast<size_t>(i));
        if (i > 0) {
            e_[static_cast<size_t>(i - 1)] =
                w.element(static_cast<size_t>(i - 1), static_cast<size_t>(i));
        }
    }
}

MTwoDiagonalMatrix& MTwoDiagonalMatrix::operator=(const MTwoDiagonalMatrix& other) {
    rows_ = other.rows_;
    cols_ = other.cols_;
    n_ = std::min(rows_, cols_);
    d_ = other.d_;
    e_ = other.e_;
    return *this;
}
