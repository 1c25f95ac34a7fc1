/*
 * Computes a singular value decomposition as a sequence of recorded factors. factorize
 * bidiagonalises the input into the composition, takes the bidiagonal back into bidiagonal_, then
 * drives it to diagonal form with QR sweeps and zero chases on the active block [lo, hi], each
 * appending its Givens rotations to the same composition. finish turns the diagonal into sorted
 * non-negative values by appending a sign matrix, two permutations and the diagonal itself as the
 * last factor. decompose replays every other factor onto identity matrices to obtain U and V.
 */
#include "matrix/singular_value_decomposition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "matrix/house_two_diagonalization.h"
#include "matrix/orthogonal_matrices.h"
#include "matrix/permutation_matrix.h"
#include "matrix/reflexion_matrix.h"

namespace {

// A few sweeps per singular value suffice for finite input; the bound only stops input on which
// the tests can never succeed.
constexpr int32_t kStepsPerValueSquared = 30;

// Descending merge sort of values carrying perm; of equal values, the one with the higher index
// before sorting ends up first.
class DescendingMergeSort {
public:
    // The temporaries have the full length because merge writes from index 0 whatever the range.
    DescendingMergeSort(std::vector<double>& values, std::vector<int32_t>& perm)
        : values_(values), perm_(perm), tempValues_(values.size()), tempPerm_(values.size()) {}

    // Sorts the inclusive range [a, b]; a range of one element is already sorted.
    void sort(size_t a, size_t b) {
        if (a >= b) {
            return;
        }
        const size_t c = (a + b) / 2;
        sort(a, c);
        sort(c + 1, b);
        merge(a, c, b);
    }

private:
    void merge(size_t a, size_t c, size_t b) {
        size_t left = a;
        size_t right = c + 1;
        size_t out = 0;
        while (left <= c && right <= b) {
            // Strict comparison: on equal values the right run, which holds the later indices, is
            // taken first.
            const size_t from = values_[left] > values_[right] ? left++ : right++;
            take(from, out++);
        }
        while (left <= c) {
            take(left++, out++);
        }
        while (right <= b) {
            take(right++, out++);
        }
        // Copies the merged run back over [a, b], keeping each value beside its index.
        for (size_t t = 0; t < out; ++t) {
            values_[a + t] = tempValues_[t];
            perm_[a + t] = tempPerm_[t];
        }
    }
    void take(size_t from, size_t to) {
        tempValues_[to] = values_[from];
        tempPerm_[to] = perm_[from];
    }

    std::vector<double>& values_;
    std::vector<int32_t>& perm_;
    std::vector<double> tempValues_;
    std::vector<int32_t> tempPerm_;
};

}  // namespace

void ASingularValueDecomposition::factorize(const MGeneralMatrix& a, Composition& composition) {
    composition_ = &composition;
    AHouseTwoDiagonalization bidiagonalization;
    bidiagonalization.factorize(a, composition);
    // AHouseTwoDiagonalization appends the bidiagonal last, so removeLast hands it back and the
    // cast relies on that order; the rotations recorded next follow the reflectors.
    const std::unique_ptr<MElementaryMatrix> last = composition.removeLast();
    bidiagonal_ = static_cast<const MTwoDiagonalMatrix&>(*last);

    std::vector<double>& d = bidiagonal_.values();
    std::vector<double>& e = bidiagonal_.superdiagonal();
    const int32_t n = bidiagonal_.size();
    // anorm is the largest |d_i| + |e_i|, the scale against which a diagonal entry counts as
    // negligible; e.g. d = (3, -1), e = (2) gives 5 and 1, so 5.
    double anorm = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const size_t ui = static_cast<size_t>(i);
        const double value = std::fabs(d[ui]) + (i + 1 < n ? std::fabs(e[ui]) : 0.0);
        if (i == 0 || value > anorm) {
            anorm = value;
        }
    }

    // NaN and infinity fail every split and zero test: do not iterate on them.
    const auto finite = [](double value) { return std::isfinite(value); };
    // A non-finite entry marks the decomposition as not converged and skips the loop; finish still
    // runs.
    converged_ = std::all_of(d.begin(), d.end(), finite) && std::all_of(e.begin(), e.end(), finite);
    // Step cap; e.g. n = 4 allows 480 sweeps or chases.
    const int32_t maxSteps = kStepsPerValueSquared * n * n;
    int32_t steps = 0;
    int32_t lo = 0;
    int32_t hi = n - 1;
    // Entries after hi are final; the loop works on the block [lo, hi] and ends once hi reaches 0.
    while (converged_ && hi > 0) {
        bool decoupled = false;
        // Searches downward for a negligible superdiagonal entry, measured against its two
        // diagonal neighbours. Zeroing it splits off [j + 1, hi]; if that block is one entry its
        // value is final, hi moves to j and lo restarts at 0. E.g. with hi = 2 and e[1]
        // negligible, hi becomes 1.
        for (int32_t j = hi - 1; j >= lo; --j) {
            const size_t uj = static_cast<size_t>(j);
            if (tolerance_ * (std::fabs(d[uj]) + std::fabs(d[uj + 1])) >= std::fabs(e[uj])) {
                e[uj] = 0.0;
                lo = j + 1;
                if (lo == hi) {
                    hi = j;
                    lo = 0;
                    decoupled = true;
                }
                break;
            }
        }
        if (decoupled) {
            continue;
        }
        // Counts only sweeps and chases, not splits; reaching the cap gives up.
        if (steps++ == maxSteps) {
            converged_ = false;
            break;
        }
        // A negligible diagonal entry in [lo, hi - 1] is zeroed and its row cleared by chaseZero;
        // the next pass then splits at that row because its e entry is 0.
        int32_t negligible = -1;
        for (int32_t i = hi - 1; i >= lo; --i) {
            if (tolerance_ * anorm >= std::fabs(d[static_cast<size_t>(i)])) {
                negligible = i;
                break;
            }
        }
        if (negligible >= 0) {
            chaseZero(negligible, hi);
        } else if (!qrSweep(lo, hi)) {
            // A shift or start pair that is not finite stops the iteration as not converged.
            converged_ = false;
        }
    }
    finish();
}

bool ASingularValueDecomposition::qrSweep(int32_t lo, int32_t hi) {
    std::vector<double>& d = bidiagonal_.values();
    std::vector<double>& e = bidiagonal_.superdiagonal();
    const size_t h = static_cast<size_t>(hi);

    // mu is built from squares of d[h - 1], d[h] and e[h - 1] and, through x * x, from their
    // fourth powers, so very large entries can make f or g non-finite, which the check below
    // rejects.
    const double t22 = e[h - 1] * e[h - 1] + d[h] * d[h];
    const double x = (d[h - 1] * d[h - 1] + t22) * 0.5;
    const double off = e[h - 1] * d[h - 1];
    const double q = std::sqrt(x * x + off * off);
    const double mu = (x + t22) - q * (x >= 0.0 ? 1.0 : -1.0);

    const size_t l = static_cast<size_t>(lo);
    // The first rotation of the sweep is chosen from the pair (d_l^2 - mu, d_l e_l).
    double f = d[l] * d[l] - mu;
    double g = d[l] * e[l];
    if (!std::isfinite(f) || !std::isfinite(g)) {
        return false;
    }
    // Each step applies a right rotation on columns k, k + 1, which puts a bulge at (k + 1, k),
    // then a left rotation that removes it and, before the end, pushes a new bulge g to (k, k +
    // 2); f = e[k] and g start the next step.
    for (size_t k = l; k < h; ++k) {
        auto right = std::make_unique<MGivensRotationMatrix>(
            bidiagonal_.cols(), static_cast<int32_t>(k), static_cast<int32_t>(k + 1));
        right->zeroSecond(f, g);
        double c = right->c();
        double s = right->s();
        // Right rotations are recorded as applied (M G); left ones are recorded as not direct,
        // since B is multiplied by G^T, which decompose replays through solveLeft.
        composition_->append(std::move(right), FactorSide::kRight, true);
        if (k > l) {
            // From the second step on, the right rotation also mixes row k - 1, absorbing the
            // bulge g left there by the previous left rotation.
            e[k - 1] = c * e[k - 1] - s * g;
        }
        const double dk = d[k];
        d[k] = c * dk - s * e[k];
        e[k] = s * dk + c * e[k];
        // The 0.0 is the (k + 1, k) entry before the rotation.
        const double bulge = c * 0.0 - s * d[k + 1];
        d[k + 1] = c * d[k + 1] + s * 0.0;

        auto left = std::make_unique<MGivensRotationMatrix>(
            bidiagonal_.rows(), static_cast<int32_t>(k), static_cast<int32_t>(k + 1));
        left->zeroSecond(d[k], bulge);
        c = left->c();
        s = left->s();
        composition_->append(std::move(left), FactorSide::kLeft, false);
        d[k] = c * d[k] - s * bulge;
        const double ek = e[k];
        e[k] = c * ek - s * d[k + 1];
        d[k + 1] = s * ek + c * d[k + 1];
        if (k + 1 < h) {
            g = c * 0.0 - s * e[k + 1];
            e[k + 1] = c * e[k + 1] + s * 0.0;
        }
        f = e[k];
    }
    return true;
}

// With d[i] set to 0, row i keeps only e[i] as f; each left rotation on rows i and j zeroes f
// against d[j] and moves it to (i, j + 1), until at j = hi no fill remains and row i is zero.
void ASingularValueDecomposition::chaseZero(int32_t i, int32_t hi) {
    std::vector<double>& d = bidiagonal_.values();
    std::vector<double>& e = bidiagonal_.superdiagonal();
    const size_t ui = static_cast<size_t>(i);
    d[ui] = 0.0;
    double f = e[ui];
    e[ui] = 0.0;
    for (int32_t j = i + 1; j <= hi; ++j) {
        const size_t uj = static_cast<size_t>(j);
        auto left = std::make_unique<MGivensRotationMatrix>(bidiagonal_.rows(), i, j);
        left->zeroFirst(f, d[uj]);
        const double c = left->c();
        const double s = left->s();
        composition_->append(std::move(left), FactorSide::kLeft, false);
        d[uj] = s * f + c * d[uj];
        if (j < hi) {
            f = c * 0.0 - s * e[uj];
            e[uj] = c * e[uj] + s * 0.0;
        }
    }
}

void ASingularValueDecomposition::finish() {
    const std::vector<double>& d = bidiagonal_.values();
    const int32_t rows = bidiagonal_.rows();
    const int32_t cols = bidiagonal_.cols();
    auto diagonal = std::make_unique<MDiagonalMatrix>(rows, cols);
    std::vector<double>& values = diagonal->values();
    const size_t n = values.size();

    // A negative d_i leaves its flag false, so the sign matrix, applied on the right, negates that
    // column and the stored values become |d_i|.
    std::vector<bool> signs(static_cast<size_t>(cols), false);
    for (size_t i = 0; i < n; ++i) {
        signs[i] = d[i] >= 0.0;
        values[i] = std::fabs(d[i]);
    }
    composition_->append(std::make_unique<MReflexionMatrix>(std::move(signs)), FactorSide::kRight,
                         true);

    std::vector<int32_t> perm(n);
    for (size_t t = 0; t < n; ++t) {
        perm[t] = static_cast<int32_t>(t);
    }
    if (n >= 2) {
        // perm[t] ends as the original position of the t-th largest value.
        DescendingMergeSort(values, perm).sort(0, n - 1);
    }

    // Row j of the left permutation takes original row perm[j]; rows past n stay in place.
    std::vector<int32_t> left(static_cast<size_t>(rows));
    for (size_t j = 0; j < left.size(); ++j) {
        left[j] = j < n ? perm[j] : static_cast<int32_t>(j);
    }
    // The right permutation is the inverse, moving column perm[j] to j in M P; e.g. values (1, 3,
    // 2) give perm (1, 2, 0) and right (2, 0, 1).
    std::vector<int32_t> right(static_cast<size_t>(cols));
    for (size_t j = 0; j < n; ++j) {
        right[static_cast<size_t>(perm[j])] = static_cast<int32_t>(j);
    }
    composition_->append(std::make_unique<MPermutationMatrix>(std::move(left)), FactorSide::kLeft,
                         true);
    composition_->append(std::make_unique<MPermutationMatrix>(std::move(right)), FactorSide::kRight,
                         true);
    // Appended last so that decompose finds it as the final factor.
    composition_->append(std::move(diagonal), FactorSide::kLeft, true);
}

// Starting from identities, left-side factors accumulate into ul in recorded order, applied
// directly or through solveLeft, and right-side factors into v, so that ul A v is the diagonal; U
// is ul transposed.
void ASingularValueDecomposition::decompose(const MGeneralMatrix& a, MGeneralMatrix& u,
                                            MDiagonalMatrix& s, MGeneralMatrix& v) {
    Composition composition;
    factorize(a, composition);
    const size_t count = composition.size();
    // Factor count - 1 is the diagonal appended last by finish; the loop below skips it.
    s = static_cast<const MDiagonalMatrix&>(composition.factor(count - 1));

    MGeneralMatrix ul;
    ul.setIdentity(MSingularMatrix(a.rows()));
    v.setIdentity(MSingularMatrix(a.cols()));
    for (size_t t = 0; t + 1 < count; ++t) {
        const MElementaryMatrix& factor = composition.factor(t);
        const FactorSide side = composition.side(t);
        const bool direct = composition.isDirect(t);
        if (side != FactorSide::kRight) {
            if (direct) {
                factor.multiplyLeft(ul);
            } else {
                factor.solveLeft(ul);
            }
        }
        if (side != FactorSide::kLeft) {
            if (direct) {
                factor.multiplyRight(v);
            } else {
                factor.solveRight(v);
            }
        }
    }
    u.assign(ul.transpose());
}
