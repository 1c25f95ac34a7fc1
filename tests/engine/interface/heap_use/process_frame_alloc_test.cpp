// After ORVEX_Init, a frame costs the heap nothing: every buffer was allocated by the build.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "orvex64.h"
#include "sample_scene.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_heapCalls{0};

void Count(std::atomic<int>& counter) {
    if (g_counting.load(std::memory_order_relaxed)) {
        counter.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

// Heap calls of the statically linked engine arrive here (the linker's --wrap).
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** p, size_t alignment, size_t size);

void* __wrap_malloc(size_t size) {
    Count(g_heapCalls);
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size) {
    Count(g_heapCalls);
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* p, size_t size) {
    Count(g_heapCalls);
    return __real_realloc(p, size);
}
void* __wrap_aligned_alloc(size_t alignment, size_t size) {
    Count(g_heapCalls);
    return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** p, size_t alignment, size_t size) {
    Count(g_heapCalls);
    return __real_posix_memalign(p, alignment, size);
}
}

// C++ allocations of the engine and of the standard library come here.
void* operator new(size_t size) {
    Count(g_heapCalls);
    if (void* p = __real_malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Count(g_heapCalls);
    return __real_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Out of line, so that the compiler does not pair an inlined new with this free.
[[gnu::noinline]] void ReleaseBlock(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    ReleaseBlock(p);
}
void operator delete[](void* p) noexcept {
    ReleaseBlock(p);
}
void operator delete(void* p, size_t) noexcept {
    ReleaseBlock(p);
}
void operator delete[](void* p, size_t) noexcept {
    ReleaseBlock(p);
}

namespace {

template <typename Call>
int HeapCallsDuring(Call call) {
    g_heapCalls = 0;
    g_counting = true;
    call();
    g_counting = false;
    return g_heapCalls.load();
}

TEST(ProcessFrameHeapUse, NoAllocationAfterInit) {
    for (const uint32_t lanes : {1u, 6u}) {
        int32_t handle = 0;
        ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK);
        const ORVEX_InitParams params = SampleInitParams(lanes);
        ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
        std::vector<uint8_t> frame(640 * 480);
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<uint8_t>(i * 7);
        }
        ORVEX_LaneResult out[6];
        // Past the first background and the tracker's start (call 256), its first reporting
        // call (270) and through the stages' periodic work.
        for (int call = 0; call < 400; ++call) {
            frame[call] ^= 0x55;
            const int heapCalls = HeapCallsDuring(
                [&] { EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), 0); });
            ASSERT_EQ(heapCalls, 0) << "lanes " << lanes << " call " << call;
        }
        ORVEX_Destroy(handle);
    }
}

// Traffic in both directions, vehicles following tall ones and vehicles driving against their
// lane: every pool of the tracker takes and returns nodes, still without the heap.
TEST(ProcessFrameHeapUse, NoAllocationOnRenderedTraffic) {
    road_render::SceneConfig config;
    config.lanes = 3;
    config.directions = {1, 0, 0};
    config.duration = 30;
    config.meanGap = 2.5;
    config.seed = 21;
    config.mix[0] = 0.5;
    config.mix[1] = 0.2;
    config.mix[2] = 0.3;
    config.vehicles = {{2, 14.0, 70, road_render::VehicleType::Car, true},
                       {1, 20.0, 50, road_render::VehicleType::Van, true}};
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    ASSERT_TRUE(renderer) << error;
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    int32_t handle = 0;
    ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK);
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    std::vector<uint8_t> frame(renderer->FrameBytes());
    ORVEX_LaneResult out[6];
    int reports = 0;
    for (int call = 0; call < renderer->FrameCount(); ++call) {
        renderer->Render(call, frame.data());
        const int heapCalls =
            HeapCallsDuring([&] { EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), out), 0); });
        ASSERT_EQ(heapCalls, 0) << "call " << call;
        for (int lane = 0; lane < config.lanes; ++lane) {
            reports += out[lane].speed != 0;
        }
    }
    EXPECT_GT(reports, 5);
    ORVEX_Destroy(handle);
}

TEST(ProcessFrameHeapUse, TheCountersSeeTheEngineAllocate) {
    int32_t handle = 0;
    const int create = HeapCallsDuring([&] { ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK); });
    EXPECT_GT(create, 0);
    const ORVEX_InitParams params = SampleInitParams(2);
    const int init = HeapCallsDuring([&] { ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK); });
    EXPECT_GT(init, 10);  // the lean table and the frame preparation's images
    ORVEX_Destroy(handle);
}

}  // namespace
