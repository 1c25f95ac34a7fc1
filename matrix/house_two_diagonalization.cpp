/*
 * Works on a copy of a and records each reflector right after applying it to the copy, so the
 * composition lists the factors in the order they act. Column reflectors clear below the diagonal
 * and row reflectors clear right of the superdiagonal.
 */
#include "matrix/house_two_diagonalization.h"

#include <memory>

#include "matrix/diagonal_matrix.h"
#include "matrix/orthogonal_matrices.h"

void AHouseTwoDiagonalization::factorize(const MGeneralMatrix& a, Composition& composition) {
    composition_ = &composition;
    const int32_t m = a.rows();
    const int32_t n = a.cols();
    MGeneralMatrix w(a);
    for (int32_t i = 0; i < n; ++i) {
        const size_t ui = static_cast<size_t>(i);
        VectorIter column = w.column(ui);
        // The reflector is built only from the entries between this position and the end.
        column.setPosition(ui);
        auto left = std::make_unique<MHouseholderMatrix>(m, column);
        left->multiplyLeft(w.subMatrix(0, m - 1, i, n - 1));
        composition.append(std::move(left), FactorSide::kLeft, true);
        if (i + 2 < n) {
            VectorIter row = w.row(ui);
            row.setPosition(ui + 1);
            auto right = std::make_unique<MHouseholderMatrix>(n, row);
            right->multiplyRight(w.subMatrix(i, m - 1, 0, n - 1));
            composition.append(std::move(right), FactorSide::kRight, true);
        }
    }
    composition.append(std::make_unique<MTwoDiagonalMatrix>(w), FactorSide::kLeft, true);
}
