/*
 * Times the project's singular value decomposition against LAPACK's dgesvd on random square
 * matrices of order 3 and 12, and also times a 3x3 pseudo-inverse and one image-to-ground
 * projection. Every matrix comes from RandomSquare, which seeds its generator with the order, so
 * each run and both decomposition benchmarks see the same values for a given order.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "matrix/diagonal_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/singular_value_decomposition.h"
#include "wizard/camera_model.h"

// Declared by hand in the Fortran calling convention: every scalar goes by pointer, and the last
// two parameters carry the lengths of the two one-character option strings.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt,
                        const int* ldvt, double* work, const int* lwork, int* info,
                        size_t jobuLength, size_t jobvtLength);

namespace {

MGeneralMatrix RandomSquare(int32_t order) {
    // Seeding with the order makes the matrix a pure function of its size, so BM_Decompose and
    // BM_LapackDgesvd decompose identical inputs.
    std::mt19937 rng(static_cast<unsigned>(order));
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    MGeneralMatrix m(order, order);
    for (MatrixIter it = m.begin(), end = m.end(); it != end; ++it) {
        *it = value(rng);
    }
    return m;
}

// U, S and V in full, as decompose delivers them.
void BM_Decompose(benchmark::State& state) {
    const MGeneralMatrix a = RandomSquare(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // The outputs are built fresh inside the loop, so their construction and filling count in
        // each timed call.
        MGeneralMatrix u;
        MGeneralMatrix v;
        MDiagonalMatrix s;
        ASingularValueDecomposition(1e-15).decompose(a, u, s, v);
        benchmark::DoNotOptimize(s.values().data());
    }
}

// The same with LAPACK: full U and V^T; the column-major copy of A is part of every call, as
// the routine overwrites it.
void BM_LapackDgesvd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const MGeneralMatrix a = RandomSquare(n);
    std::vector<double> work(static_cast<size_t>(n * n));
    std::vector<double> s(static_cast<size_t>(n));
    std::vector<double> u(static_cast<size_t>(n * n));
    std::vector<double> vt(static_cast<size_t>(n * n));
    // For n = 12 this gives 64 * 24 + 64 = 1600 doubles of scratch.
    const int lwork = 64 * 2 * n + 64;
    std::vector<double> scratch(static_cast<size_t>(lwork));
    int info = 0;
    for (auto _ : state) {
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                // Row-major to column-major: element (r, c) lands at c * n + r, so for n = 3
                // element (1, 2) goes to index 7.
                work[static_cast<size_t>(c * n + r)] =
                    a.element(static_cast<size_t>(r), static_cast<size_t>(c));
            }
        }
        // The two trailing 1s are the lengths of the "A" strings.
        dgesvd_("A", "A", &n, &n, work.data(), &n, s.data(), u.data(), &n, vt.data(), &n,
                scratch.data(), &lwork, &info, 1, 1);
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_PseudoInverse3x3(benchmark::State& state) {
    const MGeneralMatrix a = RandomSquare(3);
    for (auto _ : state) {
        const MGeneralMatrix p = a.pseudoInverse();
        benchmark::DoNotOptimize(p.element(0, 0));
    }
}

void BM_ProjectImagePointToGround(benchmark::State& state) {
    double x = 0.0;
    double y = 0.0;
    for (auto _ : state) {
        ProjectImagePointToGround(100, 400, 319.5, 100, 640, 480, 10.0, 8.0, 640, 480, 0.01, 0.01,
                                  0.1, &x, &y);
        // Both outputs are marked as used so the call cannot be dropped as dead.
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
}

}  // namespace

BENCHMARK(BM_Decompose)->Arg(3)->Arg(12);
BENCHMARK(BM_LapackDgesvd)->Arg(3)->Arg(12);
BENCHMARK(BM_PseudoInverse3x3);
BENCHMARK(BM_ProjectImagePointToGround);
