// One processor-class build of the edge-image kernel. This file is compiled once per class with
// that class's instruction-set flags and KERNEL_NS naming the build; only the entry point has
// external linkage, so the linker cannot keep one class's copy of a helper for all of them.
#include <cstring>

#include "engine/frame/edge_images.h"

#ifndef KERNEL_NS
#error "KERNEL_NS must name the processor-class build"
#endif

namespace {

#include "engine/frame/kernels/edge_image_kernel.inc"

}  // namespace

namespace edge_image_builds::KERNEL_NS {

constinit const EdgeImageKernel kMakeEdgeImages = MakeEdgeImagesOnce;

}  // namespace edge_image_builds::KERNEL_NS
