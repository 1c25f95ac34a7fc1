// Dense helpers for the matrix tests: building matrices from values, comparing them, random
// matrices of chosen rank or condition, and LAPACK's decomposition as the reference.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "matrix/general_matrix.h"

namespace matrix_test {

inline MGeneralMatrix Make(std::initializer_list<std::initializer_list<double>> rows) {
    MGeneralMatrix m(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows.begin()->size()));
    size_t r = 0;
    for (const auto& row : rows) {
        size_t c = 0;
        for (double value : row) {
            m.element(r, c++) = value;
        }
        ++r;
    }
    return m;
}

inline double At(const MGeneralMatrix& m, int32_t r, int32_t c) {
    return m.element(static_cast<size_t>(r), static_cast<size_t>(c));
}

inline double MaxAbsDifference(const MGeneralMatrix& a, const MGeneralMatrix& b) {
    double largest = 0.0;
    for (int32_t r = 0; r < a.rows(); ++r) {
        for (int32_t c = 0; c < a.cols(); ++c) {
            largest = std::max(largest, std::fabs(At(a, r, c) - At(b, r, c)));
        }
    }
    return largest;
}

inline void ExpectNear(const MGeneralMatrix& actual, const MGeneralMatrix& expected,
                       double tolerance) {
    ASSERT_EQ(actual.rows(), expected.rows());
    ASSERT_EQ(actual.cols(), expected.cols());
    EXPECT_LE(MaxAbsDifference(actual, expected), tolerance);
}

inline MGeneralMatrix Identity(int32_t order) {
    MGeneralMatrix m;
    m.setIdentity(MSingularMatrix(order));
    return m;
}

inline MGeneralMatrix Random(int32_t rows, int32_t cols, std::mt19937& rng) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    MGeneralMatrix m(rows, cols);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            m.element(static_cast<size_t>(r), static_cast<size_t>(c)) = value(rng);
        }
    }
    return m;
}

// Small integer entries, so that the product has exactly the given rank.
inline MGeneralMatrix RandomOfRank(int32_t rows, int32_t cols, int32_t rank, std::mt19937& rng) {
    std::uniform_int_distribution<int> value(-4, 4);
    MGeneralMatrix b(rows, rank);
    MGeneralMatrix c(rank, cols);
    for (MatrixIter it = b.begin(), end = b.end(); it != end; ++it) {
        *it = value(rng);
    }
    for (MatrixIter it = c.begin(), end = c.end(); it != end; ++it) {
        *it = value(rng);
    }
    return b.product(c);
}

struct LapackSvd {
    std::vector<double> s;
    MGeneralMatrix u;   // m x m
    MGeneralMatrix vt;  // n x n
};

LapackSvd LapackDecompose(const MGeneralMatrix& a);

// Orthogonal factor of the QR decomposition of a random matrix.
MGeneralMatrix RandomOrthogonal(int32_t order, std::mt19937& rng);

// Q1 diag(values) Q2^T with random orthogonal Q1 (rows) and Q2 (values.size()).
MGeneralMatrix WithSingularValues(int32_t rows, const std::vector<double>& values,
                                  std::mt19937& rng);

}  // namespace matrix_test
