// Every stage's initialisation fails cleanly at each of its heap allocations in turn: it
// reports false, has released what it allocated before the failure, and can be initialised
// again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/edge_run_analyser.h"
#include "engine/hmotion_voter.h"
#include "engine/vedge_analyser.h"

// Every heap block of the test binary comes from malloc: the link wraps malloc and free (so
// the image allocators' blocks are counted too), and operator new is replaced to use them.
namespace {

// Allocations left before the next one fails; negative when no failure is armed.
int64_t g_allocationsBeforeFailure = -1;
// Blocks allocated and not yet freed.
int64_t g_liveAllocations = 0;

}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void __real_free(void* p);

void* __wrap_malloc(size_t size) {
    if (g_allocationsBeforeFailure == 0) {
        return nullptr;
    }
    if (g_allocationsBeforeFailure > 0) {
        --g_allocationsBeforeFailure;
    }
    void* p = __real_malloc(size);
    g_liveAllocations += p != nullptr;
    return p;
}

void __wrap_free(void* p) {
    g_liveAllocations -= p != nullptr;
    __real_free(p);
}
}

namespace {

__attribute__((noinline)) void* Allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

__attribute__((noinline)) void Release(void* p) {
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}

namespace {

// Runs init with the n-th heap allocation failing, for n = 0, 1, ... until init succeeds.
template <typename Stage, typename Init>
void FailEachAllocationInTurn(Init init) {
    int64_t failing = 0;
    for (;; ++failing) {
        Stage stage;
        const int64_t live = g_liveAllocations;
        g_allocationsBeforeFailure = failing;
        const bool built = init(stage);
        g_allocationsBeforeFailure = -1;
        if (built) {
            break;
        }
        ASSERT_EQ(g_liveAllocations, live) << "kept after failing allocation " << failing;
        ASSERT_TRUE(init(stage)) << "after failing allocation " << failing;
    }
    EXPECT_GT(failing, 0);
}

TEST(StageAllocationFailure, EdgeRunAnalyser) {
    FailEachAllocationInTurn<C_EdgeRunAnalyser>(
        [](C_EdgeRunAnalyser& stage) { return stage.Init(3 * 32, 96); });
}

TEST(StageAllocationFailure, VEdgeAnalyser) {
    FailEachAllocationInTurn<C_VEdgeAnalyser>(
        [](C_VEdgeAnalyser& stage) { return stage.Init(3 * 64, 192); });
}

TEST(StageAllocationFailure, HMotionVoter) {
    FailEachAllocationInTurn<C_HMotionVoter>(
        [](C_HMotionVoter& stage) { return stage.Init(32, 96); });
}

}  // namespace
