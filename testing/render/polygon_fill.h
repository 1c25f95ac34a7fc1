// Scan conversion of convex picture polygons, sampled at pixel centres.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace road_render {

// A point in picture coordinates, x along a row and y down the rows; pixel centres sit at whole
// coordinates, which is why rows and columns below are found with ceil and floor.
struct PicturePoint {
    double x, y;
};

// Row-major grey bytes with width bytes per row; the caller must provide width * height bytes, and
// the struct does not own them.
struct GreyImage {
    uint8_t* pixels;
    int width, height;
};

// Calls op(pixel) for every pixel whose centre lies inside the convex polygon.
template <class Op>
void FillConvexPolygon(GreyImage image, const PicturePoint* points, int count, Op op) {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (count < 3) {
        return;
    }
    double top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    // Only whole-numbered rows inside the vertical extent are sampled, clipped to the image; for
    // example, top 2.3 and bottom 7.9 give rows 3..7.
    const int firstRow = std::max(0, static_cast<int>(std::ceil(top)));
    const int lastRow = std::min(image.height - 1, static_cast<int>(std::floor(bottom)));
    for (int row = firstRow; row <= lastRow; ++row) {
        // The sentinels let the first edge that crosses the row set both ends of the span.
        double left = 1e30, right = -1e30;
        for (int i = 0; i < count; ++i) {
            const PicturePoint a = points[i], b = points[(i + 1) % count];
            // An edge counts when the row lies between its end y values, inclusive; at a vertex
            // both meeting edges match and give the same x.
            if ((a.y <= row && row <= b.y) || (b.y <= row && row <= a.y)) {
                // An edge lying along the row adds both of its ends; any other edge is
                // interpolated, for example a=(0,0), b=(4,8) at row 2 gives x=1.
                const double x =
                    a.y == b.y ? std::min(a.x, b.x) : a.x + (row - a.y) * (b.x - a.x) / (b.y - a.y);
                const double x2 = a.y == b.y ? std::max(a.x, b.x) : x;
                left = std::min(left, x);
                right = std::max(right, x2);
            }
        }
        // The filled columns run from ceil(left) to floor(right), clipped to the image; for
        // example, left 1.2 and right 5.0 give columns 2..5.
        const int first = std::max(0, static_cast<int>(std::ceil(left)));
        const int last = std::min(image.width - 1, static_cast<int>(std::floor(right)));
        // Computing the offset in size_t keeps row * width from overflowing int on large frames.
        uint8_t* line = image.pixels + static_cast<size_t>(row) * image.width;
        for (int x = first; x <= last; ++x) {
            op(line[x]);
        }
    }
}

// Calls op(pixel, weight) for pixels within radius of the centre, weight 1 at the centre
// falling to 0 at the radius.
template <class Op>
void FillDisc(GreyImage image, double cx, double cy, double radius, Op op) {
    // The bounding square of the disc, clipped to the image, limits the pixels tested.
    const int firstRow = std::max(0, static_cast<int>(std::ceil(cy - radius)));
    const int lastRow = std::min(image.height - 1, static_cast<int>(std::floor(cy + radius)));
    const int firstCol = std::max(0, static_cast<int>(std::ceil(cx - radius)));
    const int lastCol = std::min(image.width - 1, static_cast<int>(std::floor(cx + radius)));
    for (int row = firstRow; row <= lastRow; ++row) {
        uint8_t* line = image.pixels + static_cast<size_t>(row) * image.width;
        for (int x = firstCol; x <= lastCol; ++x) {
            // d is the distance in radii, so the weight falls linearly; for example, with radius 4
            // a pixel 2 away gets weight 0.5.
            const double d = std::hypot(x - cx, row - cy) / radius;
            if (d <= 1) {
                op(line[x], 1 - d);
            }
        }
    }
}

}  // namespace road_render
