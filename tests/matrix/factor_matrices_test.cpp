/*
 * Checks each elementary factor type against the dense matrix it stands for, then pins per-type
 * behaviour and Composition ownership. Cases builds a permutation, a reflexion, a diagonal, a
 * Givens rotation and a Householder reflector, each with a dense matrix written from its
 * definition. The main test runs eight in-place operations on a copy of a random input and
 * compares them with dense products, using pseudoInverse as the inverse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "matrix/composition.h"
#include "matrix/diagonal_matrix.h"
#include "matrix/orthogonal_matrices.h"
#include "matrix/permutation_matrix.h"
#include "matrix/reflexion_matrix.h"
#include "matrix_test_support.h"

namespace {

using matrix_test::ExpectNear;
using matrix_test::Identity;
using matrix_test::Make;

// Pairs a factor under test with its dense form; name feeds SCOPED_TRACE so a failure shows which
// factor broke.
struct FactorCase {
    std::string name;
    std::shared_ptr<MElementaryMatrix> factor;
    MGeneralMatrix dense;  // the matrix the factor stands for, from its definition
};

MGeneralMatrix Column(std::vector<double> values) {
    MGeneralMatrix m(static_cast<int32_t>(values.size()), 1);
    for (size_t i = 0; i < values.size(); ++i) {
        m.element(i, 0) = values[i];
    }
    return m;
}

std::vector<FactorCase> Cases() {
    std::vector<FactorCase> cases;

    // Row i holds its 1 in column p[i], so (P x)_i = x_{p[i]}, the rule the permutation test
    // traces on (10, 20, 30).
    cases.push_back({"permutation", std::make_shared<MPermutationMatrix>(std::vector{2, 0, 3, 1}),
                     Make({{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}})});
    // A true entry keeps the sign, a false one negates it.
    cases.push_back({"reflexion",
                     std::make_shared<MReflexionMatrix>(std::vector{true, false, false, true}),
                     Make({{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}})});

    auto diagonal = std::make_shared<MDiagonalMatrix>(4, 4);
    diagonal->values() = {2.0, -0.5, 4.0, 1.25};
    cases.push_back({"diagonal", diagonal,
                     Make({{2, 0, 0, 0}, {0, -0.5, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1.25}})});

    // Acts on coordinates 1 and 3 only, with c on their diagonal, s at (1, 3) and -s at (3, 1);
    // G^T takes (3, 4) to (0, 5).
    auto givens = std::make_shared<MGivensRotationMatrix>(4, 1, 3);
    givens->zeroFirst(3, 4);  // c = 0.8, s = 0.6
    cases.push_back({"givens", givens,
                     Make({{1, 0, 0, 0}, {0, 0.8, 0, 0.6}, {0, 0, 1, 0}, {0, -0.6, 0, 0.8}})});

    // Reflector of the last three coordinates, from the segment (1, -2, 2) of (9, 1, -2, 2).
    MGeneralMatrix source = Column({9, 1, -2, 2});
    // Starting the column at position 1 builds the reflector from (1, -2, 2); with order 4 it
    // leaves coordinate 0 alone, so dense changes only the trailing 3×3 block, as I + beta v v^T.
    VectorIter segment = source.column(0);
    segment.setPosition(1);
    auto householder = std::make_shared<MHouseholderMatrix>(4, segment);
    MGeneralMatrix dense = Identity(4);
    const std::vector<double>& v = householder->vector();
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 3; ++c) {
            dense.element(r + 1, c + 1) += householder->beta() * v[r] * v[c];
        }
    }
    cases.push_back({"householder", householder, dense});
    return cases;
}

// Every dense matrix here is square and nonsingular, so the pseudo-inverse is the inverse.
MGeneralMatrix Inverse(const MGeneralMatrix& a) {
    return a.pseudoInverse();
}

TEST(FactorMatrices, EveryOperationMatchesTheDenseMatrix) {
    std::mt19937 rng(7);
    for (const FactorCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const MElementaryMatrix& f = *c.factor;
        const MGeneralMatrix& a = c.dense;
        // A column for the vector operations, a 4×3 block for multiplyLeft and a 2×4 block for
        // multiplyRight, matching the factor's order 4.
        const MGeneralMatrix x = matrix_test::Random(4, 1, rng);
        const MGeneralMatrix tall = matrix_test::Random(4, 3, rng);
        const MGeneralMatrix wide = matrix_test::Random(2, 4, rng);
        // The solves run over the order of the factor: the block is square.
        const MGeneralMatrix square = matrix_test::Random(4, 4, rng);

        // Each check applies one operation in place and names the dense result it must reach;
        // vector operations act on column 0 of the input.
        const struct {
            const char* operation;
            std::function<void(MGeneralMatrix&)> apply;
            MGeneralMatrix input;
            MGeneralMatrix expected;
        } checks[] = {
            {"multiply", [&](MGeneralMatrix& m) { f.multiply(m.column(0)); }, x, a.product(x)},
            {"multiplyTransposed", [&](MGeneralMatrix& m) { f.multiplyTransposed(m.column(0)); }, x,
             a.transpose().product(x)},
            {"solve", [&](MGeneralMatrix& m) { f.solve(m.column(0)); }, x, Inverse(a).product(x)},
            {"solveTransposed", [&](MGeneralMatrix& m) { f.solveTransposed(m.column(0)); }, x,
             Inverse(a.transpose()).product(x)},
            {"multiplyLeft", [&](MGeneralMatrix& m) { f.multiplyLeft(m); }, tall, a.product(tall)},
            {"multiplyRight", [&](MGeneralMatrix& m) { f.multiplyRight(m); }, wide,
             wide.product(a)},
            {"solveLeft", [&](MGeneralMatrix& m) { f.solveLeft(m); }, square,
             Inverse(a).product(square)},
            {"solveRight", [&](MGeneralMatrix& m) { f.solveRight(m); }, square,
             square.product(Inverse(a))},
        };
        for (const auto& check : checks) {
            SCOPED_TRACE(check.operation);
            // Copies the input so every check starts from the same values, since each operation
            // overwrites its argument.
            MGeneralMatrix m(check.input);
            check.apply(m);
            ExpectNear(m, check.expected, 1e-14);
        }
    }
}

// Worked: zeroSecond(3, 4) gives c = -0.6, s = 0.8, and G^T (3, 4) = (-1.8 - 3.2, 2.4 - 2.4) =
// (-5, 0); the rows also fix signs, e.g. zeroFirst(-2, 2) gives c = -1/√2.
TEST(MGivensRotationMatrix, CoefficientRules) {
    const struct {
        bool second;
        double a, b, c, s;
    } cases[] = {
        {true, 3, 4, -0.6, 0.8}, {true, 4, 3, 0.8, -0.6},
        {true, 5, 0, 1, 0},      {false, 3, 4, 0.8, 0.6},
        {false, 0, 7, 1, 0},     {false, -2, 2, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.second ? "zeroSecond(" : "zeroFirst(") << c.a << ", " << c.b << ")");
        MGivensRotationMatrix g(2, 0, 1);
        if (c.second) {
            g.zeroSecond(c.a, c.b);
        } else {
            g.zeroFirst(c.a, c.b);
        }
        EXPECT_NEAR(g.c(), c.c, 1e-15);
        EXPECT_NEAR(g.s(), c.s, 1e-15);
        // G^T takes (a, b) onto one axis.
        MGeneralMatrix x = Column({c.a, c.b});
        g.multiplyTransposed(x.column(0));
        // zeroSecond clears index 1 and zeroFirst index 0.
        EXPECT_NEAR(x.element(c.second ? 1 : 0, 0), 0.0, 1e-15);
    }
}

// Beta is -2 / (v · v): for (3, 4), v = (1, 0.5) gives -2 / 1.25 = -1.6, and the reflection lands
// on (-5, 0).
TEST(MHouseholderMatrix, ReflectsSegmentOntoFirstAxis) {
    MGeneralMatrix x = Column({3, 4});
    const MHouseholderMatrix h(2, x.column(0));
    EXPECT_DOUBLE_EQ(h.beta(), -1.6);
    EXPECT_EQ(h.vector(), (std::vector<double>{1.0, 0.5}));
    h.multiply(x.column(0));
    ExpectNear(x, Column({-5, 0}), 1e-15);

    // An all-zero segment yields v = e1 and beta -2, which only negates the first coordinate, so
    // the check is exact.
    MGeneralMatrix zeros = Column({0, 0, 0});
    const MHouseholderMatrix negate(3, zeros.column(0));
    EXPECT_EQ(negate.beta(), -2.0);
    EXPECT_EQ(negate.vector(), (std::vector<double>{1.0, 0.0, 0.0}));
    MGeneralMatrix y = Column({2, 3, 4});
    negate.multiply(y.column(0));
    ExpectNear(y, Column({-2, 3, 4}), 0.0);

    // Order 3 from a segment of two: the first coordinate is untouched.
    MGeneralMatrix source = Column({7, 3, 4});
    VectorIter segment = source.column(0);
    segment.setPosition(1);
    const MHouseholderMatrix tail(3, segment);
    tail.multiply(source.column(0));
    ExpectNear(source, Column({7, -5, 0}), 1e-15);
}

// multiply sends (10, 20, 30) to (x2, x0, x1) = (30, 10, 20); solve applies the inverse and
// restores it.
TEST(MPermutationMatrix, MultiplyAndSolveAreInverse) {
    const MPermutationMatrix p(std::vector{2, 0, 1});
    MGeneralMatrix x = Column({10, 20, 30});
    p.multiply(x.column(0));
    ExpectNear(x, Column({30, 10, 20}), 0.0);
    p.solve(x.column(0));
    ExpectNear(x, Column({10, 20, 30}), 0.0);
}

TEST(MReflexionMatrix, NegatesWhereSignIsFalse) {
    const MReflexionMatrix s(std::vector{true, false});
    MGeneralMatrix x = Column({1.5, -2});
    s.multiply(x.column(0));
    ExpectNear(x, Column({1.5, 2}), 0.0);
}

// The constructor keeps only the diagonal (1, 3, 5) and superdiagonal (2, 4) of the 4×3 input,
// ignoring the 9s; size is the diagonal length.
TEST(MTwoDiagonalMatrix, TakesDiagonalAndSuperdiagonalAndOnlyDivides) {
    const MGeneralMatrix w = Make({{1, 2, 9}, {9, 3, 4}, {9, 9, 5}, {9, 9, 9}});
    const MTwoDiagonalMatrix t(w);
    EXPECT_EQ(t.rows(), 4);
    EXPECT_EQ(t.cols(), 3);
    EXPECT_EQ(t.size(), 3);
    EXPECT_EQ(t.values(), (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(t.superdiagonal(), (std::vector<double>{2, 4}));

    // The test expects multiply and multiplyLeft to leave x as it was and solve to divide by the
    // diagonal alone: (2, 6, 10) / (1, 3, 5) = (2, 2, 2).
    MGeneralMatrix x = Column({2, 6, 10});
    t.multiply(x.column(0));
    t.multiplyLeft(x);
    ExpectNear(x, Column({2, 6, 10}), 0.0);
    t.solve(x.column(0));
    ExpectNear(x, Column({2, 2, 2}), 0.0);

    MTwoDiagonalMatrix copy;
    copy = t;
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.superdiagonal(), t.superdiagonal());
}

// A 1×1 factor that only counts its destructions, to show when Composition releases what it owns.
class CountedFactor : public MElementaryMatrix {
public:
    explicit CountedFactor(int* destroyed) : MElementaryMatrix(1, 1), destroyed_(destroyed) {}
    ~CountedFactor() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// removeLast hands one factor back as a unique_ptr, so nothing is destroyed then; at the block's
// end the two still held and the returned one all go, making three.
TEST(Composition, KeepsFactorsInOrderAndOwnsThem) {
    int destroyed = 0;
    {
        Composition composition;
        EXPECT_EQ(composition.size(), 0u);
        composition.append(std::make_unique<CountedFactor>(&destroyed), FactorSide::kLeft, true);
        composition.append(std::make_unique<CountedFactor>(&destroyed), FactorSide::kRight, false);
        composition.append(std::make_unique<CountedFactor>(&destroyed), FactorSide::kLeft, false);
        EXPECT_EQ(composition.size(), 3u);
        EXPECT_EQ(composition.side(1), FactorSide::kRight);
        EXPECT_TRUE(composition.isDirect(0));
        EXPECT_FALSE(composition.isDirect(2));

        std::unique_ptr<MElementaryMatrix> last = composition.removeLast();
        EXPECT_EQ(composition.size(), 2u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 3);
}

}  // namespace
