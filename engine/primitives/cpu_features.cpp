/*
 * Turns cpuid leaves 0, 1 and 7 and the XCR0 register into a bit mask of processor features,
 * computed once and kept in two file-level variables. GetCpuFeatureMask queries the leaves, asks
 * OsSupportsAvx only when leaf 1 reports OSXSAVE and AVX, and hands the registers to
 * FeatureMaskFromCpuid. GetCpuFeatures wraps that in a status code.
 */
#include "engine/primitives/cpu_features.h"

#include <cpuid.h>
#include <immintrin.h>

namespace {

constexpr uint32_t kLeaf1EcxSse3 = 1u << 0;
constexpr uint32_t kLeaf1EcxSsse3 = 1u << 9;
constexpr uint32_t kLeaf1EcxFma = 1u << 12;
constexpr uint32_t kLeaf1EcxSse41 = 1u << 19;
constexpr uint32_t kLeaf1EcxMovbe = 1u << 22;
constexpr uint32_t kLeaf1EcxOsxsave = 1u << 27;
constexpr uint32_t kLeaf1EcxAvx = 1u << 28;
constexpr uint32_t kLeaf7EbxBmi1 = 1u << 3;
constexpr uint32_t kLeaf7EbxAvx2 = 1u << 5;
constexpr uint32_t kLeaf7EbxBmi2 = 1u << 8;
// Bits 1 and 2 of XCR0; both must be set for the operating system to preserve the SSE and AVX
// registers.
constexpr uint64_t kXcr0SseAndAvxState = 0x6;

bool HasAll(uint32_t value, uint32_t bits) {
    return (value & bits) == bits;
}

// xgetbv faults unless the processor reports OSXSAVE, so callers check that first.
__attribute__((target("xsave"))) uint64_t ReadXcr0() {
    return _xgetbv(0);
}

// Valid only once g_maskDone is true; the flag is set after the mask is stored, and nothing resets
// it.
uint64_t g_cachedMask = 0;
bool g_maskDone = false;

}  // namespace

// cpuid exists on every x86-64 processor.
int32_t CpuidAvailable() {
    return 1;
}

void CpuId(CpuIdRegisters* registers, int32_t leaf, int32_t subleaf) {
    __cpuid_count(static_cast<uint32_t>(leaf), static_cast<uint32_t>(subleaf), registers->eax,
                  registers->ebx, registers->ecx, registers->edx);
}

bool AvxStateEnabled(uint32_t leaf1Ecx, uint64_t xcr0) {
    return HasAll(leaf1Ecx, kLeaf1EcxOsxsave | kLeaf1EcxAvx) &&
           (xcr0 & kXcr0SseAndAvxState) == kXcr0SseAndAvxState;
}

int32_t OsSupportsAvx() {
    CpuIdRegisters leaf1{};
    CpuId(&leaf1, 1, 0);
    if (!HasAll(leaf1.ecx, kLeaf1EcxOsxsave | kLeaf1EcxAvx)) {
        return 0;
    }
    return AvxStateEnabled(leaf1.ecx, ReadXcr0()) ? 1 : 0;
}

uint64_t FeatureMaskFromCpuid(const CpuIdRegisters& leaf0, const CpuIdRegisters& leaf1,
                              const CpuIdRegisters& leaf7, bool osSupportsAvx) {
    const uint32_t ecx = leaf1.ecx;
    uint64_t mask = 0;
    if (HasAll(ecx, kLeaf1EcxSse3)) {
        mask |= kCpuSse3;
    }
    if (HasAll(ecx, kLeaf1EcxSsse3)) {
        mask |= kCpuSsse3;
    }
    if (HasAll(ecx, kLeaf1EcxMovbe)) {
        mask |= kCpuMovbe;
    }
    if (HasAll(ecx, kLeaf1EcxSse41)) {
        mask |= kCpuSse41;
    }
    if (HasAll(ecx, kLeaf1EcxAvx)) {
        mask |= kCpuAvx;
    }
    // kCpuAvx above reflects the processor alone; this bit also needs the operating system's
    // register saving, which the class rule requires before it picks an AVX build.
    if (HasAll(ecx, kLeaf1EcxOsxsave | kLeaf1EcxAvx) && osSupportsAvx) {
        mask |= kCpuAvxUsable;
    }
    // FMA comes from leaf 1 and all three leaf-7 bits must be present, so a processor with AVX2
    // but without BMI2 gets no group bit.
    if (leaf0.eax >= 7 && HasAll(ecx, kLeaf1EcxFma) &&
        HasAll(leaf7.ebx, kLeaf7EbxAvx2 | kLeaf7EbxBmi1 | kLeaf7EbxBmi2)) {
        mask |= kCpuAvx2Group;
    }
    return mask;
}

int32_t GetCpuFeatureMask(uint64_t* mask) {
    if (!g_maskDone) {
        if (!CpuidAvailable()) {
            return 0;
        }
        CpuIdRegisters leaf0{};
        CpuIdRegisters leaf1{};
        CpuIdRegisters leaf7{};
        CpuId(&leaf0, 0, 0);
        CpuId(&leaf1, 1, 0);
        // Otherwise leaf7 stays zero-initialised; FeatureMaskFromCpuid ignores it anyway through
        // its own leaf0.eax test.
        if (leaf0.eax >= 7) {
            CpuId(&leaf7, 7, 0);
        }
        // The && short-circuits, so xgetbv runs only on processors that report OSXSAVE and AVX.
        const bool osAvx =
            HasAll(leaf1.ecx, kLeaf1EcxOsxsave | kLeaf1EcxAvx) && OsSupportsAvx() == 1;
        g_cachedMask = FeatureMaskFromCpuid(leaf0, leaf1, leaf7, osAvx);
        g_maskDone = true;
    }
    *mask = g_cachedMask;
    return 1;
}

ImgStatus GetCpuFeatures(uint64_t* mask) {
    uint64_t computed = 0;
    // The query is made before the null check, so a failed query reports the warning even for a
    // null mask.
    if (GetCpuFeatureMask(&computed) == 0) {
        return ImgWarnCpuQueryFailed;
    }
    if (mask == nullptr) {
        return ImgErrNullPointer;
    }
    *mask = computed;
    return ImgOk;
}
