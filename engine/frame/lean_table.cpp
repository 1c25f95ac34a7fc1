#include "engine/frame/lean_table.h"

void FillLeanTable(const C_SceneGeometry& geometry, int32_t* table, int32_t width, int32_t bands) {
    // Products first, then the division, then 0.5, truncated toward zero: the vanishing point's
    // half-grid column and band.
    const auto h =
        static_cast<int32_t>(double(geometry.vanishColumn) * width / geometry.planeWidth + 0.5);
    const auto v =
        static_cast<int32_t>(double(geometry.vanishRow) * bands / geometry.planeHeight + 0.5);
    for (int32_t i = 0; i < bands; ++i) {
        int32_t* band = table + static_cast<int64_t>(i) * width;
        const int64_t d = int64_t(v) - i;
        for (int32_t j = 0; j < width; ++j) {
            if (d == 0) {
                band[j] = 0;
                continue;
            }
            // The line from (h, v) through (j, i), continued to band i - 1.
            const double column = double(int64_t(j) - h) * double(d + 1) / double(d) + h;
            band[j] = static_cast<int32_t>(static_cast<int64_t>(column) - j);
        }
    }
}
