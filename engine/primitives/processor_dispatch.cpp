/*
 * Chooses one of seven processor classes from the feature mask and routes each Img routine through
 * that class's build table. The class is one global index. Every stub reads it on each call and
 * looks up either the compute row or the allocator row, so a change made by SelectProcessorClass
 * or UseProcessorClass takes effect at the next call. Both rows are constant-initialised, so stubs
 * called before the class is chosen use the generic build.
 */
#include "engine/primitives/processor_dispatch.h"

#include "engine/primitives/cpu_features.h"

namespace {

namespace builds = primitive_builds;

// Dispatch rows, indexed by class. Class 3 runs the SSSE3 build; the allocators have one build
// for classes 0, 1 and 4, one for 2 and 3 and one for 5 and 6. Addresses of the build tables are
// constants, so the rows exist before any initialiser of the library runs.
constinit const PrimitiveTable* const kComputeRow[kProcessorClassCount] = {
    &builds::generic::kTable, &builds::sse3::kTable, &builds::ssse3::kTable, &builds::ssse3::kTable,
    &builds::sse41::kTable,   &builds::avx::kTable,  &builds::avx2::kTable,
};
// Allocation and ImgFree both go through this row, so a block's allocator and its release come
// from the same build as long as the class is not changed in between.
constinit const PrimitiveTable* const kAllocatorRow[kProcessorClassCount] = {
    &builds::generic::kTable, &builds::generic::kTable, &builds::ssse3::kTable,
    &builds::ssse3::kTable,   &builds::generic::kTable, &builds::avx::kTable,
    &builds::avx::kTable,
};

// Written by SelectProcessorClass while the library loads, and by the test hook.
constinit ProcessorClass ProcessorClassIndex = ProcessorGeneric;

// ProcessorClassIndex is used as an unchecked array index, so it must hold 0..6.
const PrimitiveTable& Compute() {
    return *kComputeRow[ProcessorClassIndex];
}
const PrimitiveTable& Allocator() {
    return *kAllocatorRow[ProcessorClassIndex];
}

}  // namespace

int32_t AvxUseAllowed() {
    return 1;
}

ProcessorClass ProcessorClassFromFeatures(ImgStatus queryStatus, uint64_t mask,
                                          bool avxUseAllowed) {
    const auto has = [mask](uint64_t bits) { return (mask & bits) == bits; };
    // A failed query ignores the mask entirely, whatever bits it holds.
    if (queryStatus != ImgOk) {
        return ProcessorGeneric;
    }
    // AVX is tested first, so it takes precedence over the SSE bits; with avxUseAllowed false the
    // rule falls through to the SSE tests. Example: kCpuAvx | kCpuAvxUsable without kCpuAvx2Group
    // gives ProcessorAvx, class 5.
    if (has(kCpuAvx | kCpuAvxUsable) && avxUseAllowed) {
        return has(kCpuAvx2Group) ? ProcessorAvx2Group : ProcessorAvx;
    }
    if (has(kCpuSse41)) {
        return ProcessorSse41;
    }
    // Example: kCpuSsse3 | kCpuMovbe (0x30) gives class 3, which runs the same compute and
    // allocator builds as class 2.
    if (has(kCpuSsse3)) {
        return has(kCpuMovbe) ? ProcessorSsse3Movbe : ProcessorSsse3;
    }
    if (has(kCpuSse3)) {
        return ProcessorSse3;
    }
    return ProcessorGeneric;
}

int32_t SelectProcessorClass() {
    uint64_t mask = 0;
    const ImgStatus status = GetCpuFeatures(&mask);
    // AvxUseAllowed returns 1, so the hook never blocks an AVX class.
    ProcessorClassIndex = ProcessorClassFromFeatures(status, mask, AvxUseAllowed() == 1);
    return ProcessorClassIndex;
}

ProcessorClass CurrentProcessorClass() {
    return ProcessorClassIndex;
}

// The value is stored as given and must be 0..6; the next stub call uses it.
void UseProcessorClass(ProcessorClass processorClass) {
    ProcessorClassIndex = processorClass;
}

// Like the stubs, these index the rows directly, so processorClass must be 0..6. They read a row
// without changing the current class.
const PrimitiveTable& PrimitiveBuildOfClass(ProcessorClass processorClass) {
    return *kComputeRow[processorClass];
}

const PrimitiveTable& AllocatorBuildOfClass(ProcessorClass processorClass) {
    return *kAllocatorRow[processorClass];
}

// The dispatch stubs: each continues in the current class's build with its arguments unchanged.

uint8_t* ImgAlloc8(int32_t width, int32_t height, int32_t* stepBytes) {
    // The allocator row, not the compute row, serves the three allocators and ImgFree.
    return Allocator().alloc8(width, height, stepBytes);
}

int16_t* ImgAlloc16(int32_t width, int32_t height, int32_t* stepBytes) {
    return Allocator().alloc16(width, height, stepBytes);
}

int32_t* ImgAlloc32(int32_t width, int32_t height, int32_t* stepBytes) {
    return Allocator().alloc32(width, height, stepBytes);
}

void ImgFree(void* p) {
    Allocator().free(p);
}

ImgStatus ImgFilterRow16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                         ImgSize size, const int32_t* kernel, int32_t kernelSize, int32_t anchor,
                         int32_t divisor) {
    return Compute().filterRow16(src, srcStep, dst, dstStep, size, kernel, kernelSize, anchor,
                                 divisor);
}

ImgStatus ImgFilterColumn16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                            ImgSize size, const int32_t* kernel, int32_t kernelSize, int32_t anchor,
                            int32_t divisor) {
    return Compute().filterColumn16(src, srcStep, dst, dstStep, size, kernel, kernelSize, anchor,
                                    divisor);
}

ImgStatus ImgSobelX8To16(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                         ImgSize size, int32_t maskSize) {
    return Compute().sobelX8To16(src, srcStep, dst, dstStep, size, maskSize);
}

ImgStatus ImgSobelY8To16(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                         ImgSize size, int32_t maskSize) {
    return Compute().sobelY8To16(src, srcStep, dst, dstStep, size, maskSize);
}

ImgStatus ImgAdd16Scaled(const int16_t* src1, int32_t step1, const int16_t* src2, int32_t step2,
                         int16_t* dst, int32_t dstStep, ImgSize size, int32_t scale) {
    return Compute().add16Scaled(src1, step1, src2, step2, dst, dstStep, size, scale);
}

ImgStatus ImgSub16Scaled(const int16_t* src1, int32_t step1, const int16_t* src2, int32_t step2,
                         int16_t* dst, int32_t dstStep, ImgSize size, int32_t scale) {
    return Compute().sub16Scaled(src1, step1, src2, step2, dst, dstStep, size, scale);
}

ImgStatus ImgAbs16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                   ImgSize size) {
    return Compute().abs16(src, srcStep, dst, dstStep, size);
}

ImgStatus ImgCompareConst16(const int16_t* src, int32_t srcStep, int16_t value, uint8_t* dst,
                            int32_t dstStep, ImgSize size, ImgCompareOp op) {
    return Compute().compareConst16(src, srcStep, value, dst, dstStep, size, op);
}

ImgStatus ImgAnd8(const uint8_t* src1, int32_t step1, const uint8_t* src2, int32_t step2,
                  uint8_t* dst, int32_t dstStep, ImgSize size) {
    return Compute().and8(src1, step1, src2, step2, dst, dstStep, size);
}

ImgStatus ImgSet16(int32_t value, int16_t* dst, int32_t dstStep, ImgSize size) {
    return Compute().set16(value, dst, dstStep, size);
}
