// Plane homography from four point pairs and the inverse of 3 x 3 projective matrices.
// Shared by the engine and the wizard library, which compiles this source too.
#pragma once

#include <cstdint>

void SwapRows(double rowA[13], double rowB[13]);
int32_t FindPivotRow(const double system[12][13], int32_t column);
// Gaussian elimination with partial pivoting; destroys system; x is written only on success.
bool SolveLinear12(double system[12][13], double x[12]);
// H maps each from point to its to point (h8 = 1); written only on success.
bool ComputeHomography4(const double from[8], const double to[8], double H[9]);
// Fails on a determinant within DBL_EPSILON of zero or not finite; inverse written only on success.
bool Invert3x3(const double m[9], double inverse[9]);
