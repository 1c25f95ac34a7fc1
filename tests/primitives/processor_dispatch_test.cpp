/*
 * Checks how the processor class is chosen from cpuid answers, and which compiled build of the
 * primitive tables each class uses. A made-up processor feeds leaf 0, 1 and 7 registers and XCR0
 * through FeatureMaskFromCpuid and AvxStateEnabled into ProcessorClassFromFeatures, and a table of
 * cases walks every rung of the class ladder. Other tests cover the fallbacks when the query fails
 * or AVX is forbidden, and the live feature query and its cache. They also check the result
 * against the compiler's own detection, and which build each class's compute and allocator rows
 * point to.
 */
#include "engine/primitives/processor_dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/primitives/cpu_features.h"

namespace {

// cpuid answers of a made-up processor.
struct FakeCpu {
    // Below 7, the leaf 7 bits stop counting: the "leaf 7 not reported" case uses 6 and drops from
    // the AVX2 group to ProcessorAvx.
    uint32_t highestLeaf = 7;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf7Ebx = 0;
    // The cases with 0x3 and with 0x4 both fall back to ProcessorSse41 although the AVX bits are
    // set, so AVX needs more than either value alone.
    uint64_t xcr0 = 0x7;

    uint64_t Mask() const {
        // Only the register fields the classifier reads are filled: leaf 0 EAX carries the highest
        // leaf, leaf 1 ECX and leaf 7 EBX carry the feature bits.
        const CpuIdRegisters leaf0{highestLeaf, 0, 0, 0};
        const CpuIdRegisters leaf1{0, 0, leaf1Ecx, 0};
        const CpuIdRegisters leaf7{0, leaf7Ebx, 0, 0};
        return FeatureMaskFromCpuid(leaf0, leaf1, leaf7, AvxStateEnabled(leaf1Ecx, xcr0));
    }
    // ImgOk and AVX allowed, so that only the mask decides the class.
    ProcessorClass Class() const { return ProcessorClassFromFeatures(ImgOk, Mask(), true); }
};

// Bits of leaf 1 ECX, as the cases place them in leaf1Ecx.
constexpr uint32_t kSse3 = 1u << 0;
constexpr uint32_t kSsse3 = 1u << 9;
constexpr uint32_t kFma = 1u << 12;
constexpr uint32_t kSse41 = 1u << 19;
constexpr uint32_t kMovbe = 1u << 22;
constexpr uint32_t kOsxsave = 1u << 27;
constexpr uint32_t kAvx = 1u << 28;
// Bits of leaf 7 EBX, placed in leaf7Ebx.
constexpr uint32_t kBmi1 = 1u << 3;
constexpr uint32_t kAvx2 = 1u << 5;
constexpr uint32_t kBmi2 = 1u << 8;
constexpr uint32_t kUpToSse41 = kSse3 | kSsse3 | kSse41;
constexpr uint32_t kAvxReady = kUpToSse41 | kOsxsave | kAvx;
constexpr uint32_t kAvx2Group = kAvx2 | kBmi1 | kBmi2;

TEST(ProcessorClass, RuleOnSyntheticProcessors) {
    struct Case {
        const char* what;
        FakeCpu cpu;
        ProcessorClass expected;
    };
    // The rules these cases fix: MOVBE counts only on top of SSSE3. AVX needs OSXSAVE and an
    // enabled state. The AVX2 group needs AVX2, BMI1 and BMI2 together with FMA, plus a reported
    // leaf 7. Any missing piece falls back one or more rungs.
    const Case cases[] = {
        {"nothing", {7, 0, 0, 0x7}, ProcessorGeneric},
        {"SSE3", {7, kSse3, 0, 0x7}, ProcessorSse3},
        {"MOVBE and SSE3 without SSSE3", {7, kSse3 | kMovbe, 0, 0x7}, ProcessorSse3},
        {"MOVBE alone", {7, kMovbe, 0, 0x7}, ProcessorGeneric},
        {"SSSE3", {7, kSse3 | kSsse3, 0, 0x7}, ProcessorSsse3},
        {"SSSE3 and MOVBE", {7, kSse3 | kSsse3 | kMovbe, 0, 0x7}, ProcessorSsse3Movbe},
        {"SSE4.1", {7, kUpToSse41 | kMovbe, 0, 0x7}, ProcessorSse41},
        {"AVX state not enabled", {7, kAvxReady, kAvx2Group, 0x3}, ProcessorSse41},
        {"AVX without OSXSAVE", {7, kUpToSse41 | kAvx, 0, 0x7}, ProcessorSse41},
        {"AVX", {7, kAvxReady, 0, 0x7}, ProcessorAvx},
        {"AVX2 without FMA", {7, kAvxReady, kAvx2Group, 0x7}, ProcessorAvx},
        {"AVX2 and FMA without BMI2", {7, kAvxReady | kFma, kAvx2 | kBmi1, 0x7}, ProcessorAvx},
        {"AVX2 group", {7, kAvxReady | kFma, kAvx2Group, 0x7}, ProcessorAvx2Group},
        {"AVX2 group, leaf 7 not reported", {6, kAvxReady | kFma, kAvx2Group, 0x7}, ProcessorAvx},
        {"AVX2 group, SSE state off", {7, kAvxReady | kFma, kAvx2Group, 0x4}, ProcessorSse41},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cpu.Class(), c.expected) << c.what;
    }
}

TEST(ProcessorClass, FailedQueryOrForbiddenAvxFallsBack) {
    const uint64_t everything = ~uint64_t{0};
    // A failed query or a null pointer gives ProcessorGeneric even with every feature bit set.
    EXPECT_EQ(ProcessorClassFromFeatures(ImgWarnCpuQueryFailed, everything, true),
              ProcessorGeneric);
    EXPECT_EQ(ProcessorClassFromFeatures(ImgErrNullPointer, everything, true), ProcessorGeneric);
    // With AVX forbidden, a processor with everything is capped at ProcessorSse41.
    EXPECT_EQ(ProcessorClassFromFeatures(ImgOk, everything, false), ProcessorSse41);
    EXPECT_EQ(ProcessorClassFromFeatures(ImgOk, everything, true), ProcessorAvx2Group);
}

TEST(ProcessorClass, FeatureQuery) {
    uint64_t mask = 0;
    EXPECT_EQ(GetCpuFeatures(nullptr), ImgErrNullPointer);
    EXPECT_EQ(GetCpuFeatures(&mask), ImgOk);
    uint64_t cached = 0;
    // The cached mask reports success with 1 and equals what the fresh query just returned.
    EXPECT_EQ(GetCpuFeatureMask(&cached), 1);
    EXPECT_EQ(cached, mask);
    EXPECT_EQ(CpuidAvailable(), 1);
    EXPECT_EQ(AvxUseAllowed(), 1);
}

// The compiler's own processor detection is an independent witness of this machine's class.
TEST(ProcessorClass, ThisMachineGetsTheClassItsFeaturesGive) {
    // Prepares the data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    ProcessorClass expected = ProcessorGeneric;
    if (__builtin_cpu_supports("avx")) {
        // All four features are needed for the group, matching the "without FMA" and "without
        // BMI2" cases above.
        const bool group = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
        expected = group ? ProcessorAvx2Group : ProcessorAvx;
    } else if (__builtin_cpu_supports("sse4.1")) {
        expected = ProcessorSse41;
    } else if (__builtin_cpu_supports("ssse3")) {
        // This branch asks the compiler nothing about MOVBE, so the engine's own mask decides
        // between the two SSSE3 classes.
        uint64_t mask = 0;
        ASSERT_EQ(GetCpuFeatures(&mask), ImgOk);
        expected = (mask & kCpuMovbe) != 0 ? ProcessorSsse3Movbe : ProcessorSsse3;
    } else if (__builtin_cpu_supports("sse3")) {
        expected = ProcessorSse3;
    }
    // Both the fresh selection and the current class must agree with the witness.
    EXPECT_EQ(SelectProcessorClass(), expected);
    EXPECT_EQ(CurrentProcessorClass(), expected);
}

TEST(ProcessorClass, DispatchRowsShareBuildsAsDocumented) {
    namespace builds = primitive_builds;
    // Rows are indexed by the class value. Both SSSE3 classes share the ssse3 build.
    const PrimitiveTable* compute[kProcessorClassCount] = {
        &builds::generic::kTable, &builds::sse3::kTable,  &builds::ssse3::kTable,
        &builds::ssse3::kTable,   &builds::sse41::kTable, &builds::avx::kTable,
        &builds::avx2::kTable};
    // The SSE3 and SSE4.1 classes allocate with the generic build, and the AVX2 group with the avx
    // build.
    const PrimitiveTable* allocator[kProcessorClassCount] = {
        &builds::generic::kTable, &builds::generic::kTable, &builds::ssse3::kTable,
        &builds::ssse3::kTable,   &builds::generic::kTable, &builds::avx::kTable,
        &builds::avx::kTable};
    for (int32_t c = 0; c < kProcessorClassCount; ++c) {
        const auto processorClass = static_cast<ProcessorClass>(c);
        EXPECT_EQ(&PrimitiveBuildOfClass(processorClass), compute[c]) << c;
        EXPECT_EQ(&AllocatorBuildOfClass(processorClass), allocator[c]) << c;
    }
    // The builds are distinct code, not one copy kept by the linker.
    EXPECT_NE(builds::generic::kTable.filterRow16, builds::avx2::kTable.filterRow16);
    EXPECT_NE(builds::sse3::kTable.sobelX8To16, builds::sse41::kTable.sobelX8To16);
}

}  // namespace
