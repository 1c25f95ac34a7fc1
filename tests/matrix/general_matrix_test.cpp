/*
 * Tests MGeneralMatrix construction, reshaping through resize, assign and setIdentity, products,
 * copies and moves, and shapes without rows or columns. It also covers the MatrixIter and
 * VectorIter views that read and write the matrix in place. The whole-matrix view reported by
 * columns() and blockRows() must follow every reshape.
 */
#include "matrix/general_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "matrix_test_support.h"

namespace {

using matrix_test::At;
using matrix_test::ExpectNear;
using matrix_test::Make;

TEST(MGeneralMatrix, ConstructsZerosAndNineValues) {
    const MGeneralMatrix zeros(2, 3);
    EXPECT_EQ(zeros.rows(), 2);
    EXPECT_EQ(zeros.cols(), 3);
    EXPECT_EQ(zeros.columns(), 3u);
    EXPECT_EQ(zeros.blockRows(), 2u);
    for (MatrixIter it = zeros.begin(), end = zeros.end(); it != end; ++it) {
        EXPECT_EQ(*it, 0.0);
    }
    const MGeneralMatrix empty;
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.cols(), 0);

    // The nine values fill a 3×3 matrix row by row, so (0, 2) is 3 and (2, 0) is 7.
    const MGeneralMatrix nine(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(At(nine, 0, 2), 3.0);
    EXPECT_EQ(At(nine, 2, 0), 7.0);
    EXPECT_EQ(nine.row(1)[2], 6.0);
}

// Resizing to the current shape keeps the same storage, so element (0, 0) keeps its address, and
// still writes the fill value everywhere.
TEST(MGeneralMatrix, ResizeToSameShapeKeepsArrayAndFills) {
    MGeneralMatrix m(2, 2);
    double* before = &m.element(0, 0);
    m.resize(2, 2, 7.5);
    EXPECT_EQ(&m.element(0, 0), before);
    ExpectNear(m, Make({{7.5, 7.5}, {7.5, 7.5}}), 0.0);

    m.resize(3, 1, -1.0);
    ExpectNear(m, Make({{-1.0}, {-1.0}, {-1.0}}), 0.0);
    EXPECT_EQ(m.columns(), 1u);
    EXPECT_EQ(m.blockRows(), 3u);
}

TEST(MGeneralMatrix, SetIdentityReshapes) {
    MGeneralMatrix m(2, 5);
    m.resize(2, 5, 4.0);
    // setIdentity takes its order from the argument, replacing the 2×5 shape and its 4.0 fill with
    // a 3×3 identity.
    m.setIdentity(MSingularMatrix(3));
    ExpectNear(m, Make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 0.0);
}

TEST(MGeneralMatrix, TransposeAndProduct) {
    const MGeneralMatrix a = Make({{1, 2, 3}, {4, 5, 6}});
    ExpectNear(a.transpose(), Make({{1, 4}, {2, 5}, {3, 6}}), 0.0);
    const MGeneralMatrix b = Make({{1, 0}, {0, 1}, {2, -1}});
    // Worked: row 0 of a times b is (1 + 0 + 6, 0 + 2 - 3) = (7, -1).
    ExpectNear(a.product(b), Make({{7, -1}, {16, -1}}), 0.0);
    ExpectNear(b.product(a), Make({{1, 2, 3}, {4, 5, 6}, {-2, -1, 0}}), 0.0);
    ExpectNear(a.product(matrix_test::Identity(3)), a, 0.0);
}

TEST(MGeneralMatrix, CopiesAssignsAndMoves) {
    const MGeneralMatrix a = Make({{1, 2}, {3, 4}, {5, 6}});
    MGeneralMatrix copy(a);
    copy.element(0, 0) = 10.0;
    EXPECT_EQ(At(a, 0, 0), 1.0);

    MGeneralMatrix target(1, 1);
    target.assign(a);
    ExpectNear(target, a, 0.0);
    // The whole-matrix view follows the new shape.
    EXPECT_EQ(target.columns(), 2u);
    EXPECT_EQ(target.blockRows(), 3u);

    MGeneralMatrix moved(std::move(copy));
    EXPECT_EQ(At(moved, 0, 0), 10.0);
    moved.element(2, 1) = -6.0;
    EXPECT_EQ(moved.row(2)[1], -6.0);
    target = std::move(moved);
    EXPECT_EQ(target.row(2)[1], -6.0);
}

// A block without columns has no element to visit, however many rows it has.
TEST(MGeneralMatrix, MatrixWithoutColumnsCopiesAndInvertsAsEmpty) {
    // A 3×0 matrix has begin equal to end; its pseudo-inverse is 0×3, and a 0×3 one inverts to 3
    // rows, so the shape swaps even when empty.
    const MGeneralMatrix empty(3, 0);
    EXPECT_TRUE(empty.begin() == empty.end());
    const MGeneralMatrix copy(empty);
    EXPECT_EQ(copy.rows(), 3);
    EXPECT_EQ(copy.cols(), 0);
    const MGeneralMatrix inverse = empty.pseudoInverse();
    EXPECT_EQ(inverse.rows(), 0);
    EXPECT_EQ(inverse.cols(), 3);
    EXPECT_EQ(MGeneralMatrix(0, 3).pseudoInverse().rows(), 3);
}

TEST(MGeneralMatrix, SubMatrixViewAndConstructionFromIt) {
    MGeneralMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // Rows 1 to 2 and columns 0 to 1, both ends included, give {{4, 5}, {7, 8}}; the block writes
    // through to a.
    const MatrixIter block = a.subMatrix(1, 2, 0, 1);
    ExpectNear(MGeneralMatrix(block), Make({{4, 5}, {7, 8}}), 0.0);
    EXPECT_EQ(block.row(1)[1], 8.0);
    EXPECT_EQ(block.column(1)[0], 5.0);
    block.element(0, 1) = -5.0;
    EXPECT_EQ(At(a, 1, 1), -5.0);
}

TEST(MatrixIter, WalksBlockRowByRow) {
    MGeneralMatrix a(3, 4);
    const MatrixIter block = a.subMatrix(1, 2, 1, 3);
    std::vector<std::pair<size_t, size_t>> visited;
    // Iteration goes row by row, and currentRow and currentColumn count from the block's corner,
    // not the matrix's.
    for (MatrixIter it = block.begin(), end = block.end(); it != end; ++it) {
        visited.emplace_back(it.currentRow(), it.currentColumn());
        *it = 1.0;
    }
    const std::vector<std::pair<size_t, size_t>> expected = {{0, 0}, {0, 1}, {0, 2},
                                                             {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(visited, expected);
    ExpectNear(a, Make({{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 1, 1}}), 0.0);
}

TEST(VectorIter, WalksFromItsPosition) {
    MGeneralMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    VectorIter column = a.column(1);
    // setPosition moves where iteration starts, but indexing still counts from the column's first
    // entry, so column[0] is 2.
    column.setPosition(1);
    std::vector<double> walked;
    for (VectorIter it = column; it != column.end(); ++it) {
        walked.push_back(*it);
    }
    EXPECT_EQ(walked, (std::vector<double>{5, 8}));
    EXPECT_EQ(column[0], 2.0);
}

TEST(MGeneralMatrix, NormInf) {
    // Largest row sum of absolute values: the rows give 3 and 3.5; in the NaN case the NaN row is
    // passed over and the result is 4.
    EXPECT_EQ(Make({{1, -2}, {-3, 0.5}}).normInf(), 3.5);
    EXPECT_EQ(MGeneralMatrix().normInf(), 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Make({{nan, 1}, {2, -2}}).normInf(), 4.0);
}

TEST(MGeneralMatrix, AppliesItselfAsSquareMatrix) {
    const MGeneralMatrix a = Make({{1, 2}, {3, 4}});
    MGeneralMatrix x = Make({{1, 10}, {-1, 20}});
    // Worked: a (1, -1) = (-1, -1) and a^T (10, 20) = (70, 100); then a·m = {{5, 2}, {11, 4}}, and
    // that times a gives {{11, 18}, {23, 38}}.
    a.multiply(x.column(0));
    a.multiplyTransposed(x.column(1));
    ExpectNear(x, Make({{-1, 70}, {-1, 100}}), 0.0);

    MGeneralMatrix m = Make({{1, 0}, {2, 1}});
    a.multiplyLeft(m);
    ExpectNear(m, Make({{5, 2}, {11, 4}}), 0.0);
    a.multiplyRight(m);
    ExpectNear(m, Make({{11, 18}, {23, 38}}), 0.0);

    a.solve(m.row(0));
    a.solveTransposed(m.row(1));
    a.solveLeft(m);
    a.solveRight(m);
    ExpectNear(m, Make({{11, 18}, {23, 38}}), 0.0);
}

}  // namespace
