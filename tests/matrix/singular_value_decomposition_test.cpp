/*
 * Checks ASingularValueDecomposition and MGeneralMatrix::pseudoInverse, first on small matrices
 * built by hand (diagonal, identity, a rotation, a tall matrix, a zero on the bidiagonal,
 * rank-deficient, zero and non-finite inputs) and then on seeded random matrices compared against
 * the LAPACK decomposition from matrix_test. Decompose runs one decomposition with the argument
 * 1e-15 and keeps its converged flag. Rebuild multiplies the factors back into U S V^T.
 * CountRotations factorizes into a Composition and counts its Givens rotation factors. The random
 * tests draw from one std::mt19937 per test in a fixed order, so every run sees the same matrices.
 */
#include "matrix/singular_value_decomposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "matrix/orthogonal_matrices.h"
#include "matrix/permutation_matrix.h"
#include "matrix_test_support.h"

namespace {

using matrix_test::ExpectNear;
using matrix_test::Identity;
using matrix_test::Make;
using matrix_test::MaxAbsDifference;

// The three factors filled by one decompose call, plus whether that call converged.
struct Decomposition {
    MGeneralMatrix u;
    MDiagonalMatrix s;
    MGeneralMatrix v;
    bool converged;
};

// Every helper constructs the decomposition with the same argument, 1e-15, so the hand-built and
// random tests see the same behaviour.
Decomposition Decompose(const MGeneralMatrix& a) {
    Decomposition d;
    ASingularValueDecomposition svd(1e-15);
    svd.decompose(a, d.u, d.s, d.v);
    // Read after decompose, since it reports on the call just made.
    d.converged = svd.converged();
    return d;
}

// Builds S as a u.cols() x v.rows() matrix with the singular values on its leading diagonal. For a
// 5 x 3 input, U is 5 x 5 and V is 3 x 3, so S is 5 x 3 with three values and zeros elsewhere.
MGeneralMatrix Rebuild(const Decomposition& d) {
    MGeneralMatrix s(d.u.cols(), d.v.rows());
    // Only min(rows, cols) values are stored, so the remaining rows or columns of S stay zero.
    for (size_t i = 0; i < d.s.values().size(); ++i) {
        s.element(i, i) = d.s.values()[i];
    }
    // Decomposition holds V and not V^T, so it is transposed here to give U S V^T.
    return d.u.product(s).product(d.v.transpose());
}

// factorize records the decomposition as a sequence of factors. A factor counts when its dynamic
// type is MGivensRotationMatrix. The bool from the comparison adds 0 or 1.
size_t CountRotations(const MGeneralMatrix& a) {
    Composition composition;
    ASingularValueDecomposition(1e-15).factorize(a, composition);
    size_t rotations = 0;
    for (size_t t = 0; t < composition.size(); ++t) {
        rotations += dynamic_cast<const MGivensRotationMatrix*>(&composition.factor(t)) != nullptr;
    }
    return rotations;
}

TEST(ASingularValueDecomposition, DiagonalWithNegativeValueNeedsNoSweep) {
    const MGeneralMatrix a = Make({{3, 0}, {0, -4}});
    const Decomposition d = Decompose(a);
    // The values come out as magnitudes in descending order, so 3 and -4 become {4, 3}.
    EXPECT_EQ(d.s.values(), (std::vector<double>{4, 3}));
    // The input is already diagonal, so no rotation factor should appear.
    EXPECT_EQ(CountRotations(a), 0u);
    ExpectNear(Rebuild(d), a, 1e-15);
    // The pseudo-inverse inverts each diagonal entry and keeps its sign: 1/3 and -1/4.
    ExpectNear(a.pseudoInverse(), Make({{1.0 / 3, 0}, {0, -0.25}}), 1e-16);

    Composition composition;
    ASingularValueDecomposition(1e-15).factorize(a, composition);
    // The third factor from the end is taken as the left permutation. A reference dynamic_cast
    // throws std::bad_cast if that factor is of another type, which fails the test.
    const auto& left =
        dynamic_cast<const MPermutationMatrix&>(composition.factor(composition.size() - 3));
    // {1, 0} swaps the two entries, so that 4 comes before 3.
    EXPECT_EQ(left.entries(), (std::vector<int32_t>{1, 0}));
}

TEST(ASingularValueDecomposition, EqualValuesKeepHigherIndexFirst) {
    Composition composition;
    ASingularValueDecomposition(1e-15).factorize(Identity(3), composition);
    const auto& left =
        dynamic_cast<const MPermutationMatrix&>(composition.factor(composition.size() - 3));
    // All three values are 1. The permutation {2, 1, 0} shows that, among equal values, the higher
    // index is placed first.
    EXPECT_EQ(left.entries(), (std::vector<int32_t>{2, 1, 0}));
    ExpectNear(Identity(3).pseudoInverse(), Identity(3), 1e-15);
}

TEST(ASingularValueDecomposition, OrthogonalMatrixDecouplesAtOnce) {
    const double c = std::cos(0.7);
    const double s = std::sin(0.7);
    // A rotation by 0.7 radians in the first two coordinates, which leaves the third fixed. It is
    // orthogonal, so every singular value is 1.
    const MGeneralMatrix q = Make({{c, -s, 0}, {s, c, 0}, {0, 0, 1}});
    const Decomposition d = Decompose(q);
    for (double value : d.s.values()) {
        EXPECT_NEAR(value, 1.0, 1e-15);
    }
    // An orthogonal input needs no Givens rotation, and its pseudo-inverse is its inverse, the
    // transpose.
    EXPECT_EQ(CountRotations(q), 0u);
    ExpectNear(q.pseudoInverse(), q.transpose(), 1e-15);
}

TEST(ASingularValueDecomposition, TallMatrix) {
    std::mt19937 rng(3);
    const MGeneralMatrix a = matrix_test::Random(5, 3, rng);
    const Decomposition d = Decompose(a);
    // A tall input gives a full square U (5 x 5) and a square V (3 x 3). S has the input's shape
    // (5 x 3) but stores only three values.
    EXPECT_EQ(d.u.rows(), 5);
    EXPECT_EQ(d.u.cols(), 5);
    EXPECT_EQ(d.v.rows(), 3);
    EXPECT_EQ(d.s.rows(), 5);
    EXPECT_EQ(d.s.cols(), 3);
    EXPECT_EQ(d.s.values().size(), 3u);
    ExpectNear(Rebuild(d), a, 1e-14);
}

// A zero on the diagonal of the bidiagonal (row 1 here) is rotated out against the rest of its
// block before any sweep.
TEST(ASingularValueDecomposition, ZeroOnTheDiagonalIsChasedOut) {
    // Upper bidiagonal, with the diagonal entry of row 1 equal to zero.
    const MGeneralMatrix a = Make({{1, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 4, 5}, {0, 0, 0, 6}});
    const Decomposition d = Decompose(a);
    const matrix_test::LapackSvd reference = matrix_test::LapackDecompose(a);
    // The values are compared index by index, which relies on both decompositions listing them in
    // the same descending order.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(d.s.values()[i], reference.s[i], 1e-14) << i;
    }
    ExpectNear(Rebuild(d), a, 1e-14);
}

TEST(PseudoInverse, RankDeficientExamples) {
    // The outer product v v^T with v = (1, 2, 3), so its rank is 1. Its only nonzero singular
    // value is |v|^2 = 1 + 4 + 9 = 14.
    const MGeneralMatrix multiples = Make({{1, 2, 3}, {2, 4, 6}, {3, 6, 9}});
    const Decomposition d = Decompose(multiples);
    EXPECT_NEAR(d.s.values()[0], 14.0, 1e-13);
    // The two zero values are expected only up to rounding.
    EXPECT_LT(d.s.values()[1], 1.8e-14);
    MGeneralMatrix expected(multiples);
    // The pseudo-inverse of v v^T is v v^T / |v|^4, and |v|^4 = 14^2 = 196.
    for (MatrixIter it = expected.begin(), end = expected.end(); it != end; ++it) {
        *it /= 196.0;
    }
    ExpectNear(multiples.pseudoInverse(), expected, 1e-16);

    // diag(2, 0, 1) has an exact zero in the middle, so the sorted values are {2, 1, 0}. The
    // pseudo-inverse inverts the nonzero entries and leaves the zero in place, with tolerance 0.
    const MGeneralMatrix gap = Make({{2, 0, 0}, {0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(Decompose(gap).s.values(), (std::vector<double>{2, 1, 0}));
    ExpectNear(gap.pseudoInverse(), Make({{0.5, 0, 0}, {0, 0, 0}, {0, 0, 1}}), 0.0);
}

TEST(PseudoInverse, OfZeroMatrixIsZero) {
    const MGeneralMatrix zero(3, 3);
    const Decomposition d = Decompose(zero);
    // A zero matrix still counts as converged, unlike the non-finite cases below.
    EXPECT_TRUE(d.converged);
    EXPECT_EQ(d.s.values(), (std::vector<double>{0, 0, 0}));
    ExpectNear(zero.pseudoInverse(), zero, 0.0);
    // An empty matrix gives an empty pseudo-inverse.
    EXPECT_EQ(MGeneralMatrix().pseudoInverse().rows(), 0);
}

// Entries that are not finite, or whose squares overflow, never satisfy a split test: the
// decomposition stops, says so, and the pseudo-inverse is zero rather than garbage.
TEST(PseudoInverse, NonFiniteOrOverflowingEntriesGiveZeros) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and infinities inside, in a corner and on an otherwise identity diagonal, and entries
    // near 1e200 whose squares (about 1e400) overflow a double.
    const MGeneralMatrix cases[] = {
        Make({{1, 2, 3}, {4, nan, 6}, {7, 8, 10}}),
        Make({{1, 2, 3}, {4, inf, 6}, {7, 8, 10}}),
        Make({{-inf, 2}, {3, 4}}),
        Make({{1, 0, 0}, {0, 1, 0}, {0, 0, nan}}),
        Make({{1e200, 2e200, 3e200}, {-4e200, 5e200, 6e200}, {7e200, 8e200, -1e200}}),
    };
    for (const MGeneralMatrix& a : cases) {
        // Labels each failure with the first entry of its case.
        SCOPED_TRACE(testing::Message() << a.element(0, 0));
        EXPECT_FALSE(Decompose(a).converged);
        // Every case is square, so a zero matrix of a's shape also has the pseudo-inverse's shape.
        ExpectNear(a.pseudoInverse(), MGeneralMatrix(a.rows(), a.cols()), 0.0);
    }
}

// ---- Against LAPACK -------------------------------------------------------------------------

enum class Kind { kRandom, kRankDeficient, kIllConditioned };

// Every generated case has rows >= cols.
struct RandomCase {
    int32_t rows;
    int32_t cols;
    Kind kind;
};

// For kRankDeficient the rank is cols / 2, but at least 1. For example, 5 x 3 gives rank 1, and a
// single column stays at full rank 1.
MGeneralMatrix MakeCase(const RandomCase& c, std::mt19937& rng) {
    switch (c.kind) {
        case Kind::kRandom:
            return matrix_test::Random(c.rows, c.cols, rng);
        case Kind::kRankDeficient:
            return matrix_test::RandomOfRank(c.rows, c.cols, std::max(1, c.cols / 2), rng);
        case Kind::kIllConditioned: {
            std::vector<double> values;
            for (int32_t i = 0; i < c.cols; ++i) {
                // The values run geometrically from 1 down to 1e-12, so the condition number is
                // 1e12. For example, cols = 4 gives 1, 1e-4, 1e-8, 1e-12. With one column, the max
                // keeps the divisor at 1 and the single value is 1.
                values.push_back(std::pow(10.0, -12.0 * i / std::max(1, c.cols - 1)));
            }
            return matrix_test::WithSingularValues(c.rows, values, rng);
        }
    }
    // Reached only for a Kind outside the three enumerators; it returns an empty matrix.
    return MGeneralMatrix();
}

// Covers n = 1 to 6 columns with n, n + 1 and n + 2 rows in each of three kinds, which makes 54
// cases. The 12 x 12 and 12 x 7 shapes add 6 more, for 60 in all.
std::vector<RandomCase> Cases() {
    std::vector<RandomCase> cases;
    for (int32_t n = 1; n <= 6; ++n) {
        for (int32_t m = n; m <= n + 2; ++m) {
            for (Kind kind : {Kind::kRandom, Kind::kRankDeficient, Kind::kIllConditioned}) {
                cases.push_back({m, n, kind});
            }
        }
    }
    for (Kind kind : {Kind::kRandom, Kind::kRankDeficient, Kind::kIllConditioned}) {
        cases.push_back({12, 12, kind});
        cases.push_back({12, 7, kind});
    }
    return cases;
}

// The largest entry of Q^T Q - I. It is zero only when the columns are exactly orthonormal.
double OrthogonalityError(const MGeneralMatrix& q) {
    return MaxAbsDifference(q.transpose().product(q), Identity(q.cols()));
}

TEST(ASingularValueDecomposition, AgreesWithLapack) {
    std::mt19937 rng(11);
    // 5 repeats of the 60 cases give 300 matrices from seed 11. The rng advances across repeats,
    // so each repeat draws new matrices.
    for (int repeat = 0; repeat < 5; ++repeat) {
        for (const RandomCase& c : Cases()) {
            SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " kind "
                                            << static_cast<int>(c.kind) << " repeat " << repeat);
            const MGeneralMatrix a = MakeCase(c, rng);
            const Decomposition d = Decompose(a);
            const matrix_test::LapackSvd reference = matrix_test::LapackDecompose(a);
            // Stops this test at the first case that fails to converge, since its factors would
            // not be meaningful.
            ASSERT_TRUE(d.converged);
            // Tolerances scale with the largest LAPACK singular value, so large and small matrices
            // are held to the same relative error.
            const double scale = reference.s[0];
            for (size_t i = 0; i < reference.s.size(); ++i) {
                EXPECT_NEAR(d.s.values()[i], reference.s[i], 1e-12 * scale) << i;
                if (i > 0) {
                    // Checks that the values are in descending order.
                    EXPECT_GE(d.s.values()[i - 1], d.s.values()[i]);
                }
            }
            EXPECT_LE(OrthogonalityError(d.u), 1e-14);
            EXPECT_LE(OrthogonalityError(d.v), 1e-14);
            EXPECT_LE(MaxAbsDifference(Rebuild(d), a), 1e-14 * scale);
        }
    }
}

// P from LAPACK's decomposition with the same cut, for comparison.
MGeneralMatrix LapackPseudoInverse(const MGeneralMatrix& a) {
    const matrix_test::LapackSvd r = matrix_test::LapackDecompose(a);
    const double cut = a.normInf() * 1e-15;
    MGeneralMatrix p(a.cols(), a.rows());
    // Sums v_l u_l^T / s_l, with v_l taken as row l of vt. The loop stops at the first value below
    // the cut, which relies on descending order. The s > 0 test stops a zero matrix, whose cut is
    // 0, from dividing by zero.
    for (size_t l = 0; l < r.s.size() && r.s[l] >= cut && r.s[l] > 0; ++l) {
        for (int32_t i = 0; i < a.cols(); ++i) {
            for (int32_t j = 0; j < a.rows(); ++j) {
                p.element(static_cast<size_t>(i), static_cast<size_t>(j)) +=
                    r.vt.element(l, static_cast<size_t>(i)) *
                    r.u.element(static_cast<size_t>(j), l) / r.s[l];
            }
        }
    }
    return p;
}

double Norm(const MGeneralMatrix& m) {
    // The floor keeps Norm positive for a zero matrix.
    return std::max(m.normInf(), 1e-300);
}

TEST(PseudoInverse, SatisfiesPenroseConditionsAndAgreesWithLapack) {
    std::mt19937 rng(12);
    for (int repeat = 0; repeat < 5; ++repeat) {
        for (const RandomCase& c : Cases()) {
            const MGeneralMatrix tall = MakeCase(c, rng);
            // The LAPACK reference is computed once for the tall matrix. The wide case compares
            // against its transpose, because pinv(A^T) = pinv(A)^T.
            const MGeneralMatrix reference = LapackPseudoInverse(tall);
            // A wide matrix is inverted through its transpose.
            for (const bool wide : {false, true}) {
                // A square matrix has no wide counterpart, so only its untransposed run is
                // checked.
                if (wide && c.rows == c.cols) {
                    continue;
                }
                SCOPED_TRACE(testing::Message()
                             << c.rows << " x " << c.cols << " kind " << static_cast<int>(c.kind)
                             << " repeat " << repeat << (wide ? " transposed" : ""));
                const MGeneralMatrix a = wide ? tall.transpose() : tall;
                const MGeneralMatrix p = a.pseudoInverse();
                ASSERT_EQ(p.rows(), a.cols());
                ASSERT_EQ(p.cols(), a.rows());
                // Rounding grows with the condition of the part that is inverted.
                const double bound = 1e-13 * Norm(a) * Norm(p);
                const MGeneralMatrix ap = a.product(p);
                const MGeneralMatrix pa = p.product(a);
                // The four Penrose conditions follow: A P A = A, P A P = P, and both A P and P A
                // symmetric.
                EXPECT_LE(MaxAbsDifference(ap.product(a), a), bound * Norm(a));
                EXPECT_LE(MaxAbsDifference(pa.product(p), p), bound * Norm(p));
                EXPECT_LE(MaxAbsDifference(ap, ap.transpose()), bound);
                EXPECT_LE(MaxAbsDifference(pa, pa.transpose()), bound);
                EXPECT_LE(MaxAbsDifference(p, wide ? reference.transpose() : reference),
                          bound * Norm(p));
            }
        }
    }
}

}  // namespace
