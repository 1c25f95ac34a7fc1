// Diagonal factor D = diag(d) of a rows x cols shape, and the upper bidiagonal matrix that the
// decomposition iterates on.
#pragma once

#include <cstdint>
#include <vector>

#include "matrix/matrix.h"

class MGeneralMatrix;

class MDiagonalMatrix : public MElementaryMatrix {
public:
    MDiagonalMatrix() : MDiagonalMatrix(0, 0) {}
    MDiagonalMatrix(int32_t rows, int32_t cols);

    void solve(VectorIter x) const override;
    void solveTransposed(VectorIter x) const override { solve(x); }
    void multiply(VectorIter x) const override;
    void multiplyLeft(const MatrixIter& m) const override;
    void multiplyTransposed(VectorIter x) const override { multiply(x); }
    void multiplyRight(const MatrixIter& m) const override;

    // n = min(rows, cols) diagonal values.
    int32_t size() const { return n_; }
    std::vector<double>& values() { return d_; }
    const std::vector<double>& values() const { return d_; }

protected:
    int32_t n_;
    std::vector<double> d_;
};

// Upper bidiagonal: diagonal d, superdiagonal e (element (i, i+1) = e_i). Only recorded and read,
// never applied: its products do nothing.
class MTwoDiagonalMatrix : public MDiagonalMatrix {
public:
    MTwoDiagonalMatrix() = default;
    // Diagonal and superdiagonal of w; its other elements are not looked at.
    explicit MTwoDiagonalMatrix(const MGeneralMatrix& w);
    MTwoDiagonalMatrix(const MTwoDiagonalMatrix&) = default;
    MTwoDiagonalMatrix& operator=(const MTwoDiagonalMatrix& other);

    void multiply(VectorIter /*x*/) const override {}
    void multiplyLeft(const MatrixIter& /*m*/) const override {}
    void multiplyTransposed(VectorIter /*x*/) const override {}
    void multiplyRight(const MatrixIter& /*m*/) const override {}

    std::vector<double>& superdiagonal() { return e_; }
    const std::vector<double>& superdiagonal() const { return e_; }

private:
    std::vector<double> e_;
};
