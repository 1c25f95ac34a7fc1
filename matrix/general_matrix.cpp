/*
 * Keeps the elements row-major in elements_ and makes the inherited MatrixIter fields describe the
 * whole of that vector, so the matrix can be passed wherever a block view is expected. Every
 * constructor, move and reshape ends in rebuildView, because the view holds a pointer to this
 * object's own vector and would otherwise point at another matrix or at nothing. Element reads go
 * through index and at. The vector products compute into a temporary and then write back through
 * the VectorIter, and the block products apply them column by column or row by row.
 */
#include "matrix/general_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

MGeneralMatrix::MGeneralMatrix(int32_t rows, int32_t cols)
    : MMatrix(rows, cols), elements_(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0) {
    // Without this the base view keeps its default null array pointer.
    rebuildView();
}

MGeneralMatrix::MGeneralMatrix(double a00, double a01, double a02, double a10, double a11,
                               double a12, double a20, double a21, double a22)
    : MMatrix(3, 3), elements_{a00, a01, a02, a10, a11, a12, a20, a21, a22} {
    rebuildView();
}

MGeneralMatrix::MGeneralMatrix(const MatrixIter& view)
    : MMatrix(static_cast<int32_t>(view.blockRows()), static_cast<int32_t>(view.columns())) {
    // Only reserves; push_back then follows the view's row-major walk, which begin starts at row
    // 0, column 0, or at the end for a block with no columns.
    elements_.reserve(view.blockRows() * view.columns());
    for (MatrixIter it = view.begin(), end = view.end(); it != end; ++it) {
        elements_.push_back(*it);
    }
    rebuildView();
}

// Copies through the source's view, so the copy gets its own vector and its own view of it.
MGeneralMatrix::MGeneralMatrix(const MGeneralMatrix& other) : MGeneralMatrix(other.begin()) {}

MGeneralMatrix::MGeneralMatrix(MGeneralMatrix&& other) noexcept
    : MMatrix(other), elements_(std::move(other.elements_)) {
    // The base view was default-constructed here, so it is pointed at the moved-in vector.
    rebuildView();
    // The source is left a 0 x 0 matrix whose view refers to its own emptied vector, so it stays
    // usable.
    other.rows_ = 0;
    other.cols_ = 0;
    other.elements_.clear();
    other.rebuildView();
}

MGeneralMatrix& MGeneralMatrix::operator=(const MGeneralMatrix& other) {
    if (this != &other) {
        assign(other);
    }
    return *this;
}

MGeneralMatrix& MGeneralMatrix::operator=(MGeneralMatrix&& other) noexcept {
    if (this != &other) {
        rows_ = std::exchange(other.rows_, 0);
        cols_ = std::exchange(other.cols_, 0);
        elements_ = std::move(other.elements_);
        other.elements_.clear();
        rebuildView();
        other.rebuildView();
    }
    return *this;
}

// With the shape unchanged the vector is kept, so earlier views stay valid and only the fill runs;
// e.g. resize(2, 3, 5.0) on a 2 x 3 matrix sets all six entries to 5 without reallocating.
void MGeneralMatrix::resize(int32_t rows, int32_t cols, double value) {
    if (rows != rows_ || cols != cols_) {
        rows_ = rows;
        cols_ = cols;
        elements_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0);
        rebuildView();
    }
    std::fill(elements_.begin(), elements_.end(), value);
}

// Lengths {cols, rows} with strides {1, cols} put element (r, c) at c + r * cols, the place
// index(r, c) gives, and the walk restarts at the first element.
void MGeneralMatrix::rebuildView() {
    array_ = &elements_;
    start_ = 0;
    lengths_ = {static_cast<size_t>(cols_), static_cast<size_t>(rows_)};
    strides_ = {1, static_cast<size_t>(cols_)};
    i_ = 0;
    j_ = 0;
}

void MGeneralMatrix::assign(const MGeneralMatrix& other) {
    // Zeroes first so the copy loop has the target's shape.
    resize(other.rows_, other.cols_, 0.0);
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < cols_; ++c) {
            elements_[index(r, c)] = other.at(r, c);
        }
    }
}

MGeneralMatrix MGeneralMatrix::transpose() const {
    MGeneralMatrix t(cols_, rows_);
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < cols_; ++c) {
            t.elements_[t.index(c, r)] = at(r, c);
        }
    }
    return t;
}

// Requires cols_ == other.rows_; the result is rows_ x other.cols_ and each entry sums over k <
// cols_.
MGeneralMatrix MGeneralMatrix::product(const MGeneralMatrix& other) const {
    MGeneralMatrix result(rows_, other.cols_);
    for (int32_t i = 0; i < rows_; ++i) {
        for (int32_t j = 0; j < other.cols_; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < cols_; ++k) {
                sum = other.at(k, j) * at(i, k) + sum;
            }
            result.elements_[result.index(i, j)] = sum;
        }
    }
    return result;
}

void MGeneralMatrix::setIdentity(const MSingularMatrix& identity) {
    // The resize zeroes every entry, so only the diagonal needs setting.
    resize(identity.rows(), identity.cols(), 0.0);
    for (int32_t r = 0; r < identity.rows(); ++r) {
        elements_[index(r, r)] = 1.0;
    }
}

// Largest row sum of absolute values, 0 for a matrix without rows; e.g. rows (1, -4) and (3, 0)
// give sums 5 and 3, so 5.
double MGeneralMatrix::normInf() const {
    double norm = 0.0;
    for (int32_t r = 0; r < rows_; ++r) {
        double sum = 0.0;
        for (int32_t c = 0; c < cols_; ++c) {
            sum += std::fabs(at(r, c));
        }
        if (sum > norm) {
            norm = sum;
        }
    }
    return norm;
}

// Shares storage with the matrix, so a later reshape invalidates it; e.g. in a 4 x 5 matrix,
// subMatrix(1, 3, 2, 4) starts at element 7 with 3 columns and 3 rows, 5 apart.
MatrixIter MGeneralMatrix::subMatrix(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    return MatrixIter(elements_, index(r0, c0),
                      {static_cast<size_t>(c1 - c0 + 1), static_cast<size_t>(r1 - r0 + 1)},
                      {1, static_cast<size_t>(cols_)});
}

void MGeneralMatrix::multiply(VectorIter x) const {
    // Buffered because every x[k] is read for each row; writing results into x during the loop
    // would corrupt the later rows.
    std::vector<double> y(static_cast<size_t>(rows_));
    for (int32_t r = 0; r < rows_; ++r) {
        double sum = 0.0;
        for (int32_t k = 0; k < cols_; ++k) {
            sum += at(r, k) * x[static_cast<size_t>(k)];
        }
        y[static_cast<size_t>(r)] = sum;
    }
    for (size_t r = 0; r < y.size(); ++r) {
        x[r] = y[r];
    }
}

void MGeneralMatrix::multiplyTransposed(VectorIter x) const {
    // Same buffering as multiply, summing down column c instead of along row r.
    std::vector<double> y(static_cast<size_t>(cols_));
    for (int32_t c = 0; c < cols_; ++c) {
        double sum = 0.0;
        for (int32_t k = 0; k < rows_; ++k) {
            sum += at(k, c) * x[static_cast<size_t>(k)];
        }
        y[static_cast<size_t>(c)] = sum;
    }
    for (size_t c = 0; c < y.size(); ++c) {
        x[c] = y[c];
    }
}

void MGeneralMatrix::multiplyLeft(const MatrixIter& m) const {
    // A M column by column: each column of the block is multiplied in place.
    for (size_t c = 0; c < m.columns(); ++c) {
        multiply(m.column(c));
    }
}

void MGeneralMatrix::multiplyRight(const MatrixIter& m) const {
    // Row times A is A^T applied to the row.
    for (size_t r = 0; r < m.blockRows(); ++r) {
        multiplyTransposed(m.row(r));
    }
}
