/*
 * Tests the aligned allocators. AlignedAlloc, AllocInt32Buffer and ImgAlloc8/16/32 must return
 * 64-byte aligned blocks, with the underlying heap address stored in the 8 bytes just before each
 * block. Non-positive sizes and sizes whose byte counts exceed 32 bits give null rather than a
 * short block. The image allocators report a row step of the row's byte length rounded up to 64.
 * Each block is released with AlignedFree or ImgFree after its checks.
 */
#include "engine/primitives/aligned_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/primitives/image_primitives.h"

namespace {

bool IsAligned64(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % 64 == 0;
}

// The word before a block holds the heap address, 8 to 71 bytes below it.
void ExpectHeapWordBefore(const void* block) {
    uintptr_t heap = 0;
    // memcpy reads the word without assuming its alignment or type.
    std::memcpy(&heap, static_cast<const unsigned char*>(block) - 8, 8);
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // At least 8 bytes for the stored word, plus at most 63 bytes of padding to reach a 64-byte
    // boundary, gives 8 to 71.
    EXPECT_GE(address - heap, 8u);
    EXPECT_LE(address - heap, 71u);
}

TEST(AlignedMemory, BlocksAreAlignedAndRememberTheHeapAddress) {
    for (int32_t n : {1, 7, 64, 1000, 4096}) {
        void* p = AlignedAlloc(n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned64(p));
        ExpectHeapWordBefore(p);
        std::memset(p, 0xAB, static_cast<size_t>(n));  // the whole size is usable
        AlignedFree(p);
    }
}

TEST(AlignedMemory, NonPositiveSizesGiveNull) {
    EXPECT_EQ(AlignedAlloc(0), nullptr);
    EXPECT_EQ(AlignedAlloc(-5), nullptr);
    EXPECT_EQ(AllocInt32Buffer(0), nullptr);
    EXPECT_EQ(AllocInt32Buffer(-3), nullptr);
    // Freeing null must be harmless in both release functions.
    AlignedFree(nullptr);
    ImgFree(nullptr);
}

TEST(AlignedMemory, Int32BufferHoldsItsElements) {
    auto* p = static_cast<int32_t*>(AllocInt32Buffer(300));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned64(p));
    for (int32_t i = 0; i < 300; ++i) {
        p[i] = i;
    }
    ImgFree(p);
}

TEST(AlignedMemory, Int32BufferBeyondThirtyTwoBitsIsRefusedNotShort) {
    // 4 x n wrapping to a small positive size must not hand out a short buffer.
    EXPECT_EQ(AllocInt32Buffer(0x40000001), nullptr);
    EXPECT_EQ(AllocInt32Buffer(0x7fffffff), nullptr);
}

struct AllocCase {
    int32_t pixelBytes;
    int32_t width;
    int32_t height;
    int32_t expectedStep;
};

// Any size other than 1 or 2 uses ImgAlloc32.
void* AllocByPixelSize(int32_t pixelBytes, int32_t width, int32_t height, int32_t* step) {
    switch (pixelBytes) {
        case 1:
            return ImgAlloc8(width, height, step);
        case 2:
            return ImgAlloc16(width, height, step);
        default:
            return ImgAlloc32(width, height, step);
    }
}

TEST(ImageAllocators, StepIsRowLengthRoundedUpTo64) {
    // The step is ceil(width x pixelBytes / 64) x 64. For example, 2 x 100 = 200 rounds to 256, 4
    // x 17 = 68 rounds to 128, and 2 x 384 = 768 stays.
    const AllocCase cases[] = {
        {2, 100, 10, 256}, {1, 128, 2, 128}, {4, 1, 1, 64},   {1, 1, 1, 64},
        {1, 65, 3, 128},   {2, 32, 1, 64},   {4, 17, 5, 128}, {2, 384, 192, 768},
    };
    for (const AllocCase& c : cases) {
        int32_t step = -1;
        auto* p =
            static_cast<unsigned char*>(AllocByPixelSize(c.pixelBytes, c.width, c.height, &step));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(step, c.expectedStep) << c.pixelBytes << " " << c.width;
        EXPECT_TRUE(IsAligned64(p));
        ExpectHeapWordBefore(p);
        // Writes all step x height bytes, so every row is usable up to its full step.
        std::memset(p, 0, static_cast<size_t>(step) * c.height);
        ImgFree(p);
    }
}

TEST(ImageAllocators, BadSizesStoreZeroStepAndGiveNull) {
    int32_t step = 99;
    EXPECT_EQ(ImgAlloc8(0, 5, &step), nullptr);
    EXPECT_EQ(step, 0);
    step = 99;
    EXPECT_EQ(ImgAlloc8(5, -1, &step), nullptr);
    EXPECT_EQ(step, 0);
    step = 99;
    EXPECT_EQ(ImgAlloc16(-1, 5, &step), nullptr);
    EXPECT_EQ(step, 0);
    // A null step pointer also gives null.
    EXPECT_EQ(ImgAlloc32(5, 5, nullptr), nullptr);
}

TEST(ImageAllocators, SizesBeyondThirtyTwoBitsGiveNullNotShortImages) {
    int32_t step = -1;
    // The row alone does not fit.
    EXPECT_EQ(ImgAlloc32(0x20000000, 1, &step), nullptr);
    EXPECT_EQ(step, 0);
    // The row fits, the image does not: the step is stored, the image is null.
    EXPECT_EQ(ImgAlloc8(4096, 0x100000, &step), nullptr);
    EXPECT_EQ(step, 4096);
    // A product that wraps to a small positive number in 32 bits.
    EXPECT_EQ(ImgAlloc8(64, 0x4000001, &step), nullptr);
    EXPECT_EQ(step, 64);
}

}  // namespace
