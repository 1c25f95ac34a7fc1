// Both stages' initialisations fail cleanly at each of their heap allocations in turn: they
// report false, keep nothing of what they allocated, and can be initialised again; Free returns
// everything.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/headlight_tracker.h"
#include "engine/stop_detector.h"

namespace {

// Allocations left before the next one fails; negative when no failure is armed.
thread_local int64_t g_allocationsBeforeFailure = -1;
// The number of blocks from Allocate not yet passed to Release. As a thread_local, each thread
// keeps its own count and its own armed failure.
thread_local int64_t g_liveAllocations = 0;

__attribute__((noinline)) void* Allocate(std::size_t size) {
    // The counter is not decremented once it reaches zero, so every allocation after the armed one
    // also fails until the counter is reset to -1.
    if (g_allocationsBeforeFailure == 0) {
        return nullptr;
    }
    if (g_allocationsBeforeFailure > 0) {
        --g_allocationsBeforeFailure;
    }
    // A zero-byte request becomes one byte, so malloc(0) returning null is not mistaken for a
    // failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    g_liveAllocations += p != nullptr;
    return p;
}

__attribute__((noinline)) void Release(void* p) {
    // Freeing null leaves the count unchanged.
    g_liveAllocations -= p != nullptr;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) {
        return p;
    }
    // The throwing forms must not return null, so a failed allocation becomes std::bad_alloc.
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

namespace {

template <typename Stage>
void FailEachAllocationInTurn(int32_t width) {
    int64_t failing = 0;
    for (;; ++failing) {
        Stage stage;
        const int64_t live = g_liveAllocations;
        g_allocationsBeforeFailure = failing;
        const bool built = stage.Init(width, 96);
        g_allocationsBeforeFailure = -1;
        if (built) {
            // A successful Init is also checked: Free must return every block it took.
            stage.Free();
            EXPECT_EQ(g_liveAllocations, live) << "kept after Free";
            break;
        }
        ASSERT_EQ(g_liveAllocations, live) << "kept after failing allocation " << failing;
        // The same object, after a failed Init, must accept a fresh Init with no failure armed.
        ASSERT_TRUE(stage.Init(width, 96)) << "after failing allocation " << failing;
    }
    // Failures at allocations 0, 1 and 2 must all have occurred, so each stage allocates at least
    // three blocks.
    EXPECT_GT(failing, 2);
}

TEST(StageAllocationFailure, HeadlightTracker) {
    FailEachAllocationInTurn<C_HeadlightTracker>(3 * 32);
}

TEST(StageAllocationFailure, StopDetector) {
    FailEachAllocationInTurn<C_StopDetector>(3 * 32);
}

}  // namespace
