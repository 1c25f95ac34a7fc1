/*
 * Finds the plane homography that carries four points onto four others by writing the mapping as
 * twelve linear equations and solving them by elimination with partial pivoting. FindPivotRow and
 * SwapRows serve SolveLinear12, which ComputeHomography4 calls. Invert3x3 stands apart and inverts
 * a 3 x 3 matrix through its adjugate.
 */
#include "engine/calibration/calibration_solver.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

double Magnitude(double v) {
    return v < 0 ? -v : v;
}

// Written so that NaN fails the test as well.
bool IsUsableDivisor(double v) {
    // DBL_EPSILON acts as an absolute threshold here and is not scaled to the size of the entries.
    return Magnitude(v) >= DBL_EPSILON;
}

}  // namespace

void SwapRows(double rowA[13], double rowB[13]) {
    for (int k = 0; k < 13; ++k) {
        std::swap(rowA[k], rowB[k]);
    }
}

int32_t FindPivotRow(const double system[12][13], int32_t column) {
    int32_t best = column;
    double bestMagnitude = 0;
    // Only rows at or below the column are searched, because the rows above already hold pivots.
    // When every candidate is zero, the column itself is returned and the caller's divisor test
    // fails.
    for (int32_t r = column; r < 12; ++r) {
        const double m = Magnitude(system[r][column]);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = r;
        }
    }
    return best;
}

bool SolveLinear12(double system[12][13], double x[12]) {
    for (int32_t a = 0; a < 12; ++a) {
        const int32_t p = FindPivotRow(system, a);
        if (p != a) {
            SwapRows(system[p], system[a]);
        }
        const double pivot = system[a][a];
        if (!IsUsableDivisor(pivot)) {
            return false;
        }
        for (int32_t i = a + 1; i < 12; ++i) {
            const double f = system[i][a] / pivot;
            // The entry under the pivot is set to an exact zero rather than computed, which is why
            // the update loop starts at a + 1.
            system[i][a] = 0;
            for (int32_t k = a + 1; k < 13; ++k) {
                system[i][k] -= f * system[a][k];
            }
        }
    }
    for (int32_t i = 0; i < 12; ++i) {
        x[i] = 0;
    }
    // Every diagonal entry passed the divisor test during elimination, so back substitution
    // divides only by usable values.
    x[11] = system[11][12] / system[11][11];
    for (int32_t i = 10; i >= 0; --i) {
        double s = 0;
        for (int32_t k = i + 1; k < 12; ++k) {
            s += system[i][k] * x[k];
        }
        x[i] = (system[i][12] - s) / system[i][i];
    }
    return true;
}

bool ComputeHomography4(const double from[8], const double to[8], double H[9]) {
    double system[12][13] = {};
    for (int k = 0; k < 4; ++k) {
        const double x = from[2 * k], y = from[2 * k + 1];
        const double X = to[2 * k], Y = to[2 * k + 1];
        double* r0 = system[3 * k];
        double* r1 = system[3 * k + 1];
        double* r2 = system[3 * k + 2];
        // Unknowns 0 to 7 are h0 to h7, and unknown 8 + k is the scale w_k of point k. Row r2
        // states h6 x + h7 y + 1 = w_k, with h8 = 1 moved to the right side; rows r0 and r1 state
        // h0 x + h1 y + h2 = X w_k and h3 x + h4 y + h5 = Y w_k.
        r0[0] = x, r0[1] = y, r0[2] = 1, r0[8 + k] = -X;
        r1[3] = x, r1[4] = y, r1[5] = 1, r1[8 + k] = -Y;
        r2[6] = x, r2[7] = y, r2[8 + k] = -1, r2[12] = -1;
    }
    double z[12];
    if (!SolveLinear12(system, z)) {
        return false;
    }
    // The four per-point scales in z[8] to z[11] are dropped.
    for (int i = 0; i < 8; ++i) {
        H[i] = z[i];
    }
    H[8] = 1.0;
    return true;
}

bool Invert3x3(const double m[9], double inverse[9]) {
    const double det = (((((m[1] * m[5]) * m[6] + (m[0] * m[4]) * m[8]) + (m[3] * m[2]) * m[7]) -
                         (m[2] * m[4]) * m[6]) -
                        (m[3] * m[1]) * m[8]) -
                       (m[5] * m[0]) * m[7];
    if (!IsUsableDivisor(det) || !std::isfinite(det)) {
        return false;
    }
    // Each entry is a cofactor of the transposed matrix divided by det, which is the adjugate
    // formula.
    inverse[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    inverse[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    inverse[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inverse[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    inverse[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    inverse[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    inverse[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    inverse[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    inverse[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}
