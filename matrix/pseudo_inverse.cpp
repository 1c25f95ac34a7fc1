#include "matrix/diagonal_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/singular_value_decomposition.h"

namespace {
constexpr double kTolerance = 1e-15;
}  // namespace

MGeneralMatrix MGeneralMatrix::pseudoInverse() const {
    // The decomposition needs at least as many rows as columns.
    if (rows_ < cols_) {
        return transpose().pseudoInverse().transpose();
    }
    MGeneralMatrix u;
    MGeneralMatrix v;
    MDiagonalMatrix s;
    bool converged = false;
    {
        ASingularValueDecomposition svd(kTolerance);
        svd.decompose(*this, u, s, v);
        converged = svd.converged();
    }
    // Values below the cut count as zero. A zero value is never inverted, even when the cut is
    // 0 (the zero matrix), and a decomposition that did not converge inverts nothing.
    const double cut = normInf() * kTolerance;
    const std::vector<double>& values = s.values();
    size_t k = 0;
    while (converged && k < values.size() && values[k] >= cut && values[k] > 0.0) {
        ++k;
    }

    // V_k diag(1/s) U_k^T: cols x rows, the shape of A itself when A is square.
    MGeneralMatrix p(cols_, rows_);
    for (int32_t i = 0; i < cols_; ++i) {
        for (int32_t j = 0; j < rows_; ++j) {
            double sum = 0.0;
            for (size_t l = 0; l < k; ++l) {
                sum +=
                    (u.element(static_cast<size_t>(j), l) * v.element(static_cast<size_t>(i), l)) /
                    values[l];
            }
            p.elements_[p.index(i, j)] = sum;
        }
    }
    return p;
}
