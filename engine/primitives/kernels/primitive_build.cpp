// One processor-class build of the image routines. This file is compiled once per class with
// that class's instruction-set flags and KERNEL_NS naming the build. Everything but the table has
// internal linkage: a function shared between builds would let the linker keep one class's copy
// for all of them.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/primitives/aligned_memory.h"
#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"

#ifndef KERNEL_NS
#error "KERNEL_NS must name the processor-class build"
#endif

namespace {

#include "engine/primitives/kernels/image_rows.inc"

#include "engine/primitives/kernels/allocator_kernels.inc"
#include "engine/primitives/kernels/band_bits_kernels.inc"
#include "engine/primitives/kernels/derivative_kernels.inc"
#include "engine/primitives/kernels/linear_filter_kernels.inc"
#include "engine/primitives/kernels/pixel_arithmetic_kernels.inc"

}  // namespace

namespace primitive_builds::KERNEL_NS {

constinit const PrimitiveTable kTable = {
    .alloc8 = AllocImage8,
    .alloc16 = AllocImage16,
    .alloc32 = AllocImage32,
    .free = FreeImage,
    .filterRow16 = FilterRow16,
    .filterColumn16 = FilterColumn16,
    .sobelX8To16 = SobelX8To16,
    .sobelY8To16 = SobelY8To16,
    .add16Scaled = Add16Scaled,
    .sub16Scaled = Sub16Scaled,
    .abs16 = Abs16,
    .compareConst16 = CompareConst16,
    .and8 = And8,
    .set16 = Set16,
    .bandRowBits = BandRowBitsKernel,
};

}  // namespace primitive_builds::KERNEL_NS
