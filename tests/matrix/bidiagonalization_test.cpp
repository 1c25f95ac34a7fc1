/*
 * Tests AHouseTwoDiagonalization::factorize. It records into a Composition a run of Householder
 * reflectors, each tagged as acting from the left or the right, and ends with one
 * MTwoDiagonalMatrix. The tests pin the order of recorded kinds for each shape and the exact
 * coefficients for a 2×2 input and for a zero column. They also check that applying the reflectors
 * to a random input yields the bidiagonal and that transposing them recovers the input.
 */
#include "matrix/house_two_diagonalization.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "matrix/diagonal_matrix.h"
#include "matrix/orthogonal_matrices.h"
#include "matrix_test_support.h"

namespace {

using matrix_test::ExpectNear;
using matrix_test::Make;

enum class Kind { kLeftReflector, kRightReflector, kTwoDiagonal };

// Labels each recorded factor and, on the way, requires every factor to be marked direct, the
// bidiagonal to sit on the left, and any other factor to be a Householder reflector.
std::vector<Kind> Kinds(const Composition& composition) {
    std::vector<Kind> kinds;
    for (size_t t = 0; t < composition.size(); ++t) {
        EXPECT_TRUE(composition.isDirect(t));
        if (dynamic_cast<const MTwoDiagonalMatrix*>(&composition.factor(t)) != nullptr) {
            EXPECT_EQ(composition.side(t), FactorSide::kLeft);
            kinds.push_back(Kind::kTwoDiagonal);
        } else {
            EXPECT_NE(dynamic_cast<const MHouseholderMatrix*>(&composition.factor(t)), nullptr);
            kinds.push_back(composition.side(t) == FactorSide::kLeft ? Kind::kLeftReflector
                                                                     : Kind::kRightReflector);
        }
    }
    return kinds;
}

// The table expects one left reflector per column and a right reflector only where a row's tail
// past the diagonal has at least two entries, so 2×2 has none while 3×3 and 4×3 have one.
TEST(AHouseTwoDiagonalization, RecordsReflectorsThenTheBidiagonal) {
    using enum Kind;
    const struct {
        int32_t rows, cols;
        std::vector<Kind> kinds;
    } cases[] = {
        {1, 1, {kLeftReflector, kTwoDiagonal}},
        {2, 2, {kLeftReflector, kLeftReflector, kTwoDiagonal}},
        {3, 3, {kLeftReflector, kRightReflector, kLeftReflector, kLeftReflector, kTwoDiagonal}},
        {4, 3, {kLeftReflector, kRightReflector, kLeftReflector, kLeftReflector, kTwoDiagonal}},
    };
    std::mt19937 rng(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
        Composition composition;
        AHouseTwoDiagonalization().factorize(matrix_test::Random(c.rows, c.cols, rng), composition);
        EXPECT_EQ(Kinds(composition), c.kinds);
    }
}

// Worked: column (3, 4) has norm 5 and goes to (-5, 0) with v = (1, 0.5) and beta = -2 / 1.25 =
// -1.6; the same reflector sends (0, 5) to (-4, 3), and negating the 3 gives diagonal (-5, -3) and
// superdiagonal -4.
TEST(AHouseTwoDiagonalization, TwoByTwoExample) {
    const MGeneralMatrix a = Make({{3, 0}, {4, 5}});
    Composition composition;
    AHouseTwoDiagonalization().factorize(a, composition);
    ASSERT_EQ(composition.size(), 3u);
    const auto& first = dynamic_cast<const MHouseholderMatrix&>(composition.factor(0));
    EXPECT_EQ(first.vector(), (std::vector<double>{1.0, 0.5}));
    EXPECT_DOUBLE_EQ(first.beta(), -1.6);
    // The last reflector acts on one coordinate: it negates it.
    const auto& second = dynamic_cast<const MHouseholderMatrix&>(composition.factor(1));
    EXPECT_EQ(second.vector(), (std::vector<double>{1.0}));
    EXPECT_EQ(second.beta(), -2.0);
    const auto& bidiagonal = dynamic_cast<const MTwoDiagonalMatrix&>(composition.factor(2));
    EXPECT_NEAR(bidiagonal.values()[0], -5.0, 1e-15);
    EXPECT_NEAR(bidiagonal.values()[1], -3.0, 1e-15);
    EXPECT_NEAR(bidiagonal.superdiagonal()[0], -4.0, 1e-15);
    // The input is left as it was.
    ExpectNear(a, Make({{3, 0}, {4, 5}}), 0.0);
}

// A zero column still records a reflector: v = e1 with beta -2 only negates the first coordinate.
TEST(AHouseTwoDiagonalization, ZeroColumnGetsTheNegatingReflector) {
    Composition composition;
    AHouseTwoDiagonalization().factorize(Make({{0, 1}, {0, 2}, {0, 3}}), composition);
    const auto& first = dynamic_cast<const MHouseholderMatrix&>(composition.factor(0));
    EXPECT_EQ(first.vector(), (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(first.beta(), -2.0);
}

// L A R over the recorded reflectors must be the recorded bidiagonal, zeros elsewhere, and
// L^T B R^T gives A back.
TEST(AHouseTwoDiagonalization, ReflectorsReproduceTheInput) {
    std::mt19937 rng(2);
    const std::pair<int32_t, int32_t> shapes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3},
                                                  {5, 3}, {6, 6}, {8, 2}, {12, 12}};
    for (const auto& [m, n] : shapes) {
        SCOPED_TRACE(testing::Message() << m << " x " << n);
        const MGeneralMatrix a = matrix_test::Random(m, n, rng);
        Composition composition;
        AHouseTwoDiagonalization().factorize(a, composition);

        MGeneralMatrix left = matrix_test::Identity(m);
        MGeneralMatrix right = matrix_test::Identity(n);
        // Stops before the last factor, the bidiagonal; multiplyLeft builds left = H·left and
        // multiplyRight builds right = right·G, so the latest reflector ends up outermost on each
        // side.
        for (size_t t = 0; t + 1 < composition.size(); ++t) {
            if (composition.side(t) == FactorSide::kLeft) {
                composition.factor(t).multiplyLeft(left);
            } else {
                composition.factor(t).multiplyRight(right);
            }
        }
        const auto& t =
            dynamic_cast<const MTwoDiagonalMatrix&>(composition.factor(composition.size() - 1));
        // Every shape has m ≥ n, so each diagonal index fits; rows from n down stay zero, as the
        // comparison expects.
        MGeneralMatrix b(m, n);
        for (int32_t i = 0; i < n; ++i) {
            b.element(static_cast<size_t>(i), static_cast<size_t>(i)) =
                t.values()[static_cast<size_t>(i)];
            if (i > 0) {
                b.element(static_cast<size_t>(i - 1), static_cast<size_t>(i)) =
                    t.superdiagonal()[static_cast<size_t>(i - 1)];
            }
        }
        ExpectNear(left.product(a).product(right), b, 1e-14);
        // Each reflector is symmetric and orthogonal, so the transposed products invert left and
        // right and carry B back to A.
        ExpectNear(left.transpose().product(b).product(right.transpose()), a, 1e-14);
    }
}

}  // namespace
