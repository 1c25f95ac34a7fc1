// Time of one analysed frame (an analysing call and its reporting call) of the whole engine
// on a rendered 1920 x 1080 clip of traffic in 1, 3 or 6 lanes, once its tracker runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "orvex64.h"
#include "testing/render/road_scene_renderer.h"

namespace {

constexpr int kFrames = 48;        // distinct frames, played in a loop
constexpr int kWarmUpCalls = 272;  // past the 256th call, where the tracker starts

void BM_EngineAnalysedFrame1080p(benchmark::State& state) {
    road_render::SceneConfig config;
    config.width = 1920;
    config.height = 1080;
    config.lanes = static_cast<int>(state.range(0));
    config.duration = 20;
    config.meanGap = 1.5;
    config.seed = 3;
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::vector<uint8_t>> frames(kFrames, std::vector<uint8_t>(renderer->FrameBytes()));
    for (int i = 0; i < kFrames; ++i) {
        renderer->Render(200 + i, frames[i].data());
    }

    ORVEX_InitParams params{};
    params.frameWidth = config.width;
    params.frameHeight = config.height;
    params.frameRate = config.fps;
    params.scene = renderer->Geometry().scene;
    int32_t handle = 0;
    if (ORVEX_Create(&handle) != ORVEX_OK || ORVEX_Init(handle, &params) != ORVEX_OK) {
        state.SkipWithError("the engine did not start");
        ORVEX_Destroy(handle);
        return;
    }
    ORVEX_LaneResult out[6];
    int call = 0;
    for (; call < kWarmUpCalls; ++call) {
        ORVEX_ProcessFrame(handle, frames[(call / 2) % kFrames].data(), out);
    }
    for (auto _ : state) {
        uint8_t* frame = frames[(call / 2) % kFrames].data();
        ORVEX_ProcessFrame(handle, frame, out);
        ORVEX_ProcessFrame(handle, frame, out);
        call += 2;
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lanes"] = static_cast<double>(config.lanes);
    ORVEX_Destroy(handle);
}

BENCHMARK(BM_EngineAnalysedFrame1080p)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
