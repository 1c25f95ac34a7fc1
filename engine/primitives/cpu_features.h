// The processor-feature query behind the choice of the primitives' processor class.
#pragma once

#include <cstdint>

#include "engine/primitives/image_primitives.h"

// The registers that cpuid returns, in this order.
struct CpuIdRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

// Bits of the feature mask that the class rule uses.
inline constexpr uint64_t kCpuSse3 = 0x8;
inline constexpr uint64_t kCpuSsse3 = 0x10;
inline constexpr uint64_t kCpuMovbe = 0x20;
inline constexpr uint64_t kCpuSse41 = 0x40;
inline constexpr uint64_t kCpuAvx = 0x100;
inline constexpr uint64_t kCpuAvxUsable = 0x200;
inline constexpr uint64_t kCpuAvx2Group = 0x8000;  // AVX2, FMA, BMI1 and BMI2 together

int32_t CpuidAvailable();
void CpuId(CpuIdRegisters* registers, int32_t leaf, int32_t subleaf);
// 1 when the operating system saves the SSE and AVX register state, else 0.
int32_t OsSupportsAvx();
// True when leaf 1 ECX has OSXSAVE and AVX and the XCR0 value enables SSE and AVX state.
bool AvxStateEnabled(uint32_t leaf1Ecx, uint64_t xcr0);

// The feature mask of the answers of cpuid leaves 0, 1 and 7 (leaf 7 is looked at only when
// leaf 0 reports it) and of OsSupportsAvx (looked at only when leaf 1 reports OSXSAVE and AVX).
uint64_t FeatureMaskFromCpuid(const CpuIdRegisters& leaf0, const CpuIdRegisters& leaf1,
                              const CpuIdRegisters& leaf7, bool osSupportsAvx);

// 1 with the mask stored; computed on the first call and cached. 0 when cpuid is unavailable.
int32_t GetCpuFeatureMask(uint64_t* mask);
// ImgWarnCpuQueryFailed when the mask cannot be computed, ImgErrNullPointer for a null mask.
ImgStatus GetCpuFeatures(uint64_t* mask);
