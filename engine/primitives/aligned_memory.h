// The aligned heap blocks under all image memory and work buffers of the primitives.
#pragma once

#include <cstdint>

// A 64-byte aligned block of n bytes, not cleared; null for n <= 0 or when the heap fails.
void* AlignedAlloc(int32_t n);
// Releases a block of AlignedAlloc; null is ignored.
void AlignedFree(void* p);
// A work buffer of n 4-byte elements; null for n <= 0, when 4 x n bytes exceed the block sizes
// AlignedAlloc takes, or when the heap fails. Released with ImgFree.
void* AllocInt32Buffer(int32_t n);
