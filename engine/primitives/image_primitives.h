// The engine's image routines: types, status codes, allocators and the fourteen dispatched
// routines. An image is a pointer to the first pixel of its region of interest and a row step in
// bytes; the region's size travels separately; no routine handles borders.
#pragma once

#include <cstdint>

struct ImgSize {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(ImgSize) == 8);

enum ImgStatus : int32_t {
    ImgOk = 0,
    ImgErrSize = -6,             // width, height or kernel size is not positive
    ImgErrNullPointer = -8,      // a required pointer is null
    ImgErrNoMemory = -9,         // a work buffer could not be allocated
    ImgErrStep = -14,            // a row step is not positive, or too small for the region
    ImgErrMaskSize = -33,        // mask code other than 33 or 55
    ImgErrDivisor = -51,         // divisor of an integer kernel is 0
    ImgWarnCpuQueryFailed = 36,  // the processor-feature mask cannot be computed
};

// Any other value is accepted by ImgCompareConst16 and writes nothing.
enum ImgCompareOp : int32_t {
    ImgCmpLess = 0,
    ImgCmpLessEqual = 1,
    ImgCmpEqual = 2,
    ImgCmpGreaterEqual = 3,
    ImgCmpGreater = 4,
};

// Mask codes of the derivative filters: the decimal numbers 33 and 55.
enum ImgMaskSize : int32_t {
    ImgMask3x3 = 33,
    ImgMask5x5 = 55,
};

// Images 64-byte aligned with the row step rounded up to a multiple of 64 bytes; the step is
// stored in *stepBytes (0 for a non-positive size). Null when the image cannot be allocated.
uint8_t* ImgAlloc8(int32_t width, int32_t height, int32_t* stepBytes);
int16_t* ImgAlloc16(int32_t width, int32_t height, int32_t* stepBytes);
int32_t* ImgAlloc32(int32_t width, int32_t height, int32_t* stepBytes);
// Releases images and work buffers of the primitives' allocators; null is ignored.
void ImgFree(void* p);

// One-dimensional convolutions of int16 images with kernel[j] / divisor in single precision,
// rounded half to even and saturated: dst(x) = sum_j k[j] * src(x + anchor - j) along a row or
// a column. They read source pixels anchor - kernelSize + 1 .. size - 1 + anchor around the region.
ImgStatus ImgFilterRow16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                         ImgSize size, const int32_t* kernel, int32_t kernelSize, int32_t anchor,
                         int32_t divisor);
ImgStatus ImgFilterColumn16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                            ImgSize size, const int32_t* kernel, int32_t kernelSize, int32_t anchor,
                            int32_t divisor);

// Derivatives of an 8-bit image into int16: X is left minus right, Y below minus above.
// maskSize is ImgMask3x3 or ImgMask5x5; they read one (two) pixels around the region.
ImgStatus ImgSobelX8To16(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                         ImgSize size, int32_t maskSize);
ImgStatus ImgSobelY8To16(const uint8_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                         ImgSize size, int32_t maskSize);

// dst = saturate(round_half_even(v / 2^scale)) with v = src1 + src2 (Add) or src2 - src1 (Sub).
ImgStatus ImgAdd16Scaled(const int16_t* src1, int32_t step1, const int16_t* src2, int32_t step2,
                         int16_t* dst, int32_t dstStep, ImgSize size, int32_t scale);
ImgStatus ImgSub16Scaled(const int16_t* src1, int32_t step1, const int16_t* src2, int32_t step2,
                         int16_t* dst, int32_t dstStep, ImgSize size, int32_t scale);
// dst = |src|, -32768 giving 32767; both steps are rounded down to an even number of bytes.
ImgStatus ImgAbs16(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep,
                   ImgSize size);
// dst = 255 where (src op value) holds, else 0.
ImgStatus ImgCompareConst16(const int16_t* src, int32_t srcStep, int16_t value, uint8_t* dst,
                            int32_t dstStep, ImgSize size, ImgCompareOp op);
ImgStatus ImgAnd8(const uint8_t* src1, int32_t step1, const uint8_t* src2, int32_t step2,
                  uint8_t* dst, int32_t dstStep, ImgSize size);
// Every pixel of the region becomes the low 16 bits of value.
ImgStatus ImgSet16(int32_t value, int16_t* dst, int32_t dstStep, ImgSize size);
