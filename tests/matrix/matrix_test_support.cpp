/*
 * Reference helpers built on LAPACK's dgesvd. LapackDecompose copies a matrix into a column-major
 * buffer, asks for the full U and V^T, and copies them back. RandomOrthogonal and
 * WithSingularValues use that decomposition to build test matrices of known structure.
 */
#include "matrix_test_support.h"

#include <algorithm>

// Fortran binding: every argument goes by pointer, and the two trailing lengths belong to the
// character arguments jobu and jobvt.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt,
                        const int* ldvt, double* work, const int* lwork, int* info,
                        size_t jobuLength, size_t jobvtLength);

namespace matrix_test {

LapackSvd LapackDecompose(const MGeneralMatrix& a) {
    const int m = a.rows();
    const int n = a.cols();
    std::vector<double> columnMajor(static_cast<size_t>(m * n));
    for (int r = 0; r < m; ++r) {
        for (int c = 0; c < n; ++c) {
            // Column-major with leading dimension m: entry (r, c) sits at c·m + r.
            columnMajor[static_cast<size_t>(c * m + r)] = At(a, r, c);
        }
    }
    LapackSvd result{std::vector<double>(static_cast<size_t>(std::min(m, n))), MGeneralMatrix(m, m),
                     MGeneralMatrix(n, n)};
    std::vector<double> u(static_cast<size_t>(m * m));
    std::vector<double> vt(static_cast<size_t>(n * n));
    const int lwork = 64 * (m + n) + 64;
    std::vector<double> work(static_cast<size_t>(lwork));
    int info = 0;
    // dgesvd overwrites its input array, which is why it gets the copy rather than a's storage.
    dgesvd_("A", "A", &m, &n, columnMajor.data(), &m, result.s.data(), u.data(), &m, vt.data(), &n,
            work.data(), &lwork, &info, 1, 1);
    // A nonzero info fails the test, but the result is still returned.
    EXPECT_EQ(info, 0);
    for (int r = 0; r < m; ++r) {
        for (int c = 0; c < m; ++c) {
            result.u.element(static_cast<size_t>(r), static_cast<size_t>(c)) =
                u[static_cast<size_t>(c * m + r)];
        }
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            result.vt.element(static_cast<size_t>(r), static_cast<size_t>(c)) =
                vt[static_cast<size_t>(c * n + r)];
        }
    }
    return result;
}

MGeneralMatrix RandomOrthogonal(int32_t order, std::mt19937& rng) {
    // The left singular vectors of a random square matrix are orthogonal to rounding.
    return LapackDecompose(Random(order, order, rng)).u;
}

// Builds U Σ V^T of shape rows × values.size(); rows must be at least the number of values for
// each diagonal index to fit, e.g. rows 3 with values {2, 1} gives a 3×2 Σ.
MGeneralMatrix WithSingularValues(int32_t rows, const std::vector<double>& values,
                                  std::mt19937& rng) {
    const int32_t cols = static_cast<int32_t>(values.size());
    MGeneralMatrix diagonal(rows, cols);
    for (int32_t i = 0; i < cols; ++i) {
        diagonal.element(static_cast<size_t>(i), static_cast<size_t>(i)) =
            values[static_cast<size_t>(i)];
    }
    return RandomOrthogonal(rows, rng).product(diagonal).product(
        RandomOrthogonal(cols, rng).transpose());
}

}  // namespace matrix_test
