/*
 * Replaces global operator new with a countdown: -1 never fails, a positive count is spent one per
 * allocation, and zero throws std::bad_alloc until reset.
 */
#include "failing_heap.h"

#include <cstdlib>
#include <new>

namespace {
long g_allocationsUntilFailure = -1;
}

void FailAllocationAfter(long successes) {
    g_allocationsUntilFailure = successes;
}

void StopFailingAllocations() {
    g_allocationsUntilFailure = -1;
}

void* operator new(std::size_t size) {
    if (g_allocationsUntilFailure == 0) {
        throw std::bad_alloc();
    }
    if (g_allocationsUntilFailure > 0) {
        --g_allocationsUntilFailure;
    }
    // Zero-size requests take one byte, since malloc(0) may return null.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
