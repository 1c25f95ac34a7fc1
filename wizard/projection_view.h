// The drawing side of the marking result page: the rectified top view of the work zone, the
// lane outlines and arrows mapped back into the picture, and the two views that show them.
#pragma once

#include <cstdint>
#include <vector>

#include "wizard/platform/bitmap.h"

// A bitmap of the projection: width x 288 pixels of 3 bytes, blue first, rows of 3 x width
// bytes top row first. Null when it cannot be made.
Bitmap CreateProjectionBitmap(const uint8_t* pixels, int width);

// The columns below width that the 2 m grid across the road meets, each once, in increasing
// order: the k-th line (k = 1, 2, ...) stands at (int)(2k / metresPerColumn + 0.5).
std::vector<int> GridColumns(double metresPerColumn, int width);

// A picture coordinate as an int: truncated toward zero, saturated at the int range, and 0 for
// a value that is not a number.
int SaturatedInt(double value);

// The picture pixel (0 .. last) that a plane pixel samples along one axis: truncated toward zero;
// coordinates beyond the picture, and one that is not a number, take the nearest border pixel (0
// for NaN).
int ClampedPixel(double value, int last);
