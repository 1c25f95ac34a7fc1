#include "failing_heap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

// Every heap block of the engine comes from malloc: the link wraps malloc and free (so the image
// allocators' blocks count too), and operator new is replaced to use them.
namespace {
long g_allocationsUntilFailure = -1;
// Counts down to the one allocation that fails alone; -1 when none is to fail so.
long g_allocationsUntilOnlyFailure = -1;
size_t g_failingSize = SIZE_MAX;
long g_liveBlocks = 0;
long g_refusedAllocations = 0;
}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void __real_free(void* p);

void* __wrap_malloc(size_t size) {
    const bool onlyFailure = g_allocationsUntilOnlyFailure == 0;
    if (g_allocationsUntilOnlyFailure >= 0) {
        --g_allocationsUntilOnlyFailure;
    }
    if (onlyFailure || g_allocationsUntilFailure == 0 || size >= g_failingSize) {
        ++g_refusedAllocations;
        return nullptr;
    }
    if (g_allocationsUntilFailure > 0) {
        --g_allocationsUntilFailure;
    }
    void* p = __real_malloc(size);
    g_liveBlocks += p != nullptr;
    return p;
}

void __wrap_free(void* p) {
    g_liveBlocks -= p != nullptr;
    __real_free(p);
}
}

void FailAllocationAfter(long successes) {
    g_allocationsUntilFailure = successes;
    g_refusedAllocations = 0;
}

void FailOnlyAllocation(long successes) {
    g_allocationsUntilOnlyFailure = successes;
    g_refusedAllocations = 0;
}

void FailAllocationsFrom(size_t bytes) {
    g_failingSize = bytes;
    g_refusedAllocations = 0;
}

void StopFailingAllocations() {
    g_allocationsUntilFailure = -1;
    g_allocationsUntilOnlyFailure = -1;
    g_failingSize = SIZE_MAX;
}

long LiveHeapBlocks() {
    return g_liveBlocks;
}

long RefusedAllocations() {
    return g_refusedAllocations;
}

namespace {

// Out of line, so that the compiler does not pair an inlined new with its free.
[[gnu::noinline]] void* Allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

[[gnu::noinline]] void Release(void* p) noexcept {
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
