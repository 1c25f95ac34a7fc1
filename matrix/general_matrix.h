// Dense row-major matrix of doubles. Its MatrixIter base is always the view of the whole matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/matrix_iter.h"

class MGeneralMatrix : public MatrixIter, public MMatrix {
public:
    MGeneralMatrix() : MGeneralMatrix(0, 0) {}
    MGeneralMatrix(int32_t rows, int32_t cols);
    // 3 x 3 in row-major order.
    MGeneralMatrix(double a00, double a01, double a02, double a10, double a11, double a12,
                   double a20, double a21, double a22);
    // Copies the block in the view's row-major order.
    explicit MGeneralMatrix(const MatrixIter& view);
    MGeneralMatrix(const MGeneralMatrix& other);
    MGeneralMatrix(MGeneralMatrix&& other) noexcept;
    MGeneralMatrix& operator=(const MGeneralMatrix& other);
    MGeneralMatrix& operator=(MGeneralMatrix&& other) noexcept;
    ~MGeneralMatrix() override = default;

    // A new shape reallocates (views taken before become invalid); then every element = value.
    void resize(int32_t rows, int32_t cols, double value);
    void rebuildView();
    void assign(const MGeneralMatrix& other);
    MGeneralMatrix transpose() const;
    MGeneralMatrix product(const MGeneralMatrix& other) const;
    void setIdentity(const MSingularMatrix& identity);
    double normInf() const;
    // Rows r0..r1 and columns c0..c1, both inclusive.
    MatrixIter subMatrix(int32_t r0, int32_t r1, int32_t c0, int32_t c1);
    // Through the singular value decomposition; cols x rows. All zeros where the decomposition
    // stops without converging: on values that are not finite, and on matrices whose entries
    // are all far from 1 in magnitude, where the shift of the QR sweeps cannot be formed:
    // above about 1e77 its fourth powers overflow, below about 1e-154 its squares underflow to
    // zero and the sweeps make no progress. A matrix that is already diagonal needs no sweep
    // and is inverted at any scale; scale other matrices towards 1 first (the pseudo-inverse
    // of s A is the pseudo-inverse of A divided by s).
    MGeneralMatrix pseudoInverse() const;

    // Square A of the same order as the vector (or as M's columns / rows) on which it acts.
    void multiply(VectorIter x) const override;
    void multiplyLeft(const MatrixIter& m) const override;
    void multiplyTransposed(VectorIter x) const override;
    void multiplyRight(const MatrixIter& m) const override;

private:
    size_t index(int32_t r, int32_t c) const {
        return static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c);
    }
    double at(int32_t r, int32_t c) const { return elements_[index(r, c)]; }

    std::vector<double> elements_;
};
