// The edge images of the projection plane, made in one pass over its rows: the gradient
// magnitude and the half-grid sums of the 5-pixel box sums of both derivatives.
#pragma once

#include <cstdint>

#include "engine/primitives/processor_dispatch.h"

struct EdgeImageTargets {
    int16_t* mag;    // planeWidth x planeHeight
    int16_t* halfB;  // planeWidth / 2 x planeHeight / 2
    int16_t* halfC;
    int16_t* rows;  // scratch of kEdgeScratchRows rows of EdgeScratchStride(planeWidth)
};
inline constexpr int32_t kEdgeScratchRows = 9;
// Each scratch row has this many pixels of margin on either side, for loops that read past it.
// Internal linkage: the per-class kernel builds must share no function (see edge_image_build.cpp).
inline constexpr int32_t kEdgeScratchMargin = 8;
static constexpr int32_t EdgeScratchStride(int32_t planeWidth) {
    return planeWidth + 2 * kEdgeScratchMargin;
}

// prj holds values 0..127 (halved frame bytes) and is readable for two bytes past its last
// pixel; planeWidth and planeHeight are even and at least 8. The 3x3 derivatives centred on (c + 1,
// r - 1) land at (c, r); rows 0 and 1 and the last two columns have none and stay 0.
//   gx  = left minus right column (weights 1 2 1 down the rows)
//   ngy = upper minus lower row (weights 1 2 1 along the row)
//   mag = |ngy| + |gx|
//   halfB(i, j) = sum over the 2x2 cell (2j, 2i) of the 5-row sums of gx (rows 2 .. PH - 3)
//   halfC(i, j) = sum over the 2x2 cell of the 5-column sums of ngy (columns 2 .. PW - 3)
// With prj below 128 no sum leaves int16, so the order of the additions is free. Runs the build
// of the current processor class.
void MakeEdgeImages(const uint8_t* prj, int32_t planeWidth, int32_t planeHeight,
                    const EdgeImageTargets& out);

using EdgeImageKernel = void (*)(const uint8_t* prj, int32_t planeWidth, int32_t planeHeight,
                                 const EdgeImageTargets& out);
// The build that serves a class; every build makes the same images.
EdgeImageKernel EdgeImageBuildOfClass(ProcessorClass processorClass);

// One build per processor class, each compiled from the same kernel source with its flags.
namespace edge_image_builds {
namespace generic {
extern const EdgeImageKernel kMakeEdgeImages;
}
namespace sse3 {
extern const EdgeImageKernel kMakeEdgeImages;
}
namespace ssse3 {
extern const EdgeImageKernel kMakeEdgeImages;
}
namespace sse41 {
extern const EdgeImageKernel kMakeEdgeImages;
}
namespace avx {
extern const EdgeImageKernel kMakeEdgeImages;
}
namespace avx2 {
extern const EdgeImageKernel kMakeEdgeImages;
}
}  // namespace edge_image_builds
