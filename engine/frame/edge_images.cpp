#include "engine/frame/edge_images.h"

namespace {

namespace builds = edge_image_builds;

// The build per processor class, as the primitives choose theirs: class 3 runs the SSSE3 build.
// Addresses of the builds' entries are constants, so the row exists before any initialiser runs.
constinit const EdgeImageKernel* const kBuildRow[kProcessorClassCount] = {
    &builds::generic::kMakeEdgeImages, &builds::sse3::kMakeEdgeImages,
    &builds::ssse3::kMakeEdgeImages,   &builds::ssse3::kMakeEdgeImages,
    &builds::sse41::kMakeEdgeImages,   &builds::avx::kMakeEdgeImages,
    &builds::avx2::kMakeEdgeImages,
};

}  // namespace

EdgeImageKernel EdgeImageBuildOfClass(ProcessorClass processorClass) {
    return *kBuildRow[processorClass];
}

void MakeEdgeImages(const uint8_t* prj, int32_t planeWidth, int32_t planeHeight,
                    const EdgeImageTargets& out) {
    (*kBuildRow[CurrentProcessorClass()])(prj, planeWidth, planeHeight, out);
}
