// The interface through which every matrix of the library, dense or structured, is applied in
// place to a vector or to a block of a dense matrix.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "matrix/matrix_iter.h"

class MMatrix {
public:
    MMatrix() = default;
    MMatrix(int32_t rows, int32_t cols) : rows_(rows), cols_(cols) {}
    MMatrix(const MMatrix&) = default;
    MMatrix& operator=(const MMatrix&) = default;
    virtual ~MMatrix() = default;

    // x <- A^-1 x
    virtual void solve(VectorIter /*x*/) const {}
    // x <- A^-T x
    virtual void solveTransposed(VectorIter /*x*/) const {}
    // x <- A x
    virtual void multiply(VectorIter /*x*/) const {}
    // M <- A M
    virtual void multiplyLeft(const MatrixIter& /*m*/) const {}
    // x <- A^T x
    virtual void multiplyTransposed(VectorIter /*x*/) const {}
    // M <- M A
    virtual void multiplyRight(const MatrixIter& /*m*/) const {}
    // Text forms keep their places in the interface; no matrix defines one.
    virtual void print(std::ostream& /*out*/) const {}
    virtual void load(std::istream& /*in*/) {}

    // M <- A^-1 M, column by column over the columns of A.
    void solveLeft(const MatrixIter& m) const;
    // M <- M A^-1, row by row over the rows of A.
    void solveRight(const MatrixIter& m) const;

    int32_t rows() const { return rows_; }
    int32_t cols() const { return cols_; }

protected:
    int32_t rows_ = 0;
    int32_t cols_ = 0;
};

// Base of the structured factor matrices.
class MElementaryMatrix : public MMatrix {
public:
    using MMatrix::MMatrix;
};

// The identity of order n: every operation leaves its argument as it is.
class MSingularMatrix : public MElementaryMatrix {
public:
    explicit MSingularMatrix(int32_t order) : MElementaryMatrix(order, order) {}
};
