#include "engine/primitives/aligned_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr uintptr_t kAlignment = 64;
// Room for the alignment and for the heap address kept in the word before the block.
constexpr int64_t kOverhead = 72;

}  // namespace

void* AlignedAlloc(int32_t n) {
    if (n <= 0) {
        return nullptr;
    }
    void* heap = std::malloc(static_cast<size_t>(int64_t{n} + kOverhead));
    if (heap == nullptr) {
        return nullptr;
    }
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(heap) + 71) & ~(kAlignment - 1);
    void* block = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<unsigned char*>(block) - sizeof(void*), &heap, sizeof(void*));
    return block;
}

void AlignedFree(void* p) {
    if (p == nullptr) {
        return;
    }
    void* heap = nullptr;
    std::memcpy(&heap, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    std::free(heap);
}

void* AllocInt32Buffer(int32_t n) {
    // A wrapped 4 x n would hand out a short buffer.
    if (n <= 0 || n > std::numeric_limits<int32_t>::max() / 4) {
        return nullptr;
    }
    return AlignedAlloc(4 * n);
}
