// Phase B per analysed frame: the reporting call alone (its analysing call runs untimed) on a
// rendered 1920 x 1080 clip of traffic in 1, 3 or 6 lanes and in 6 dense lanes, once the tracker
// runs; and the tracker's per-call reports (presence, classes, events) and the lane records over
// a full pool of 40 targets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/tracker/lane_reporter.h"
#include "engine/tracker/vehicle_tracker.h"
#include "sample_scene.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace {

constexpr int kFrames = 48;        // distinct frames, played in a loop
constexpr int kWarmUpCalls = 272;  // past the 256th call, where the tracker starts
// Analysed frames timed per run: each costs an untimed analysing call, which would otherwise
// make the run last until the timed reporting calls add up to the minimum time.
constexpr int kTimedFrames = 2000;

// range(0): lanes; range(1): seconds between the vehicles of a lane, in tenths.
void BM_PhaseB1080p(benchmark::State& state) {
    road_render::SceneConfig config;
    config.width = 1920;
    config.height = 1080;
    config.lanes = static_cast<int>(state.range(0));
    config.duration = 20;
    config.meanGap = static_cast<double>(state.range(1)) / 10.0;
    config.seed = 3;
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::vector<uint8_t>> frames(kFrames, std::vector<uint8_t>(renderer->FrameBytes()));
    for (int i = 0; i < kFrames; ++i) {
        renderer->Render(200 + 2 * i, frames[i].data());
    }
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    EngineCalibration calibration;
    C_Engine engine;
    if (BuildCalibration(params, calibration) != ORVEX_OK ||
        !engine.Rebuild(calibration, config.width, config.height, config.fps)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    ORVEX_LaneResult out[6];
    int call = 0;
    for (; call < kWarmUpCalls; ++call) {
        engine.ProcessFrame(frames[(call / 2) % kFrames].data(), out);
    }
    for (auto _ : state) {
        uint8_t* frame = frames[(call / 2) % kFrames].data();
        engine.ProcessFrame(frame, out);
        const auto start = std::chrono::steady_clock::now();
        engine.ProcessFrame(frame, out);
        const auto end = std::chrono::steady_clock::now();
        call += 2;
        benchmark::DoNotOptimize(out);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhaseB1080p)
    ->Args({1, 15})
    ->Args({3, 15})
    ->Args({6, 15})
    ->Args({6, 10})
    ->UseManualTime()
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMicrosecond);

// A 6-lane tracker whose pool holds 40 Complete targets, lanes and directions mixed, a few of
// them wrong-way.
struct FullPool {
    FullPool() {
        const TrackerParams params{192, 24, 6, directions, 384, 192, shares};
        ready = tracker.Init(params);
        for (int32_t i = 0; ready && i < 40; ++i) {
            VehicleTarget& t = *tracker.targets.Append();
            const int32_t lane = i % 6;
            const int32_t left = lane * 32 + 4 + i % 5;
            t.direction = static_cast<int32_t>(directions[(lane + i / 13) % 6]);
            t.state = kComplete;
            t.mode = 1;
            t.vehicleClass = 1;
            t.centreLane = lane;
            t.shareLane = lane;
            t.speed = 1.5 + 0.05 * i;
            t.confirmed = 1;
            t.segments[0].edgeEvidence = i % 3;
            TargetSegment& s = t.segments[0];
            s.top = t.direction == 1 ? 10 + i % 6 : 6;
            s.bottom = s.top + 4 + i % 9;
            s.left = s.bottomLeft = s.topLeft = left;
            s.right = s.bottomRight = s.topRight = left + 20;
            s.length = s.lengthAtCreation = s.bottom - s.top + 1;
            s.lengthExact = s.length + 0.25;
        }
        tracker.readyCalls = 8;
    }

    const uint32_t directions[6] = {1, 1, 1, 0, 0, 0};
    const int32_t shares[6] = {17, 16, 17, 16, 17, 17};
    C_VehicleTracker tracker;
    bool ready = false;
};

void BM_UpdatePresenceFullPool(benchmark::State& state) {
    FullPool pool;
    if (!pool.ready) {
        state.SkipWithError("Init");
        return;
    }
    for (auto _ : state) {
        pool.tracker.UpdatePresence();
        benchmark::DoNotOptimize(pool.tracker.presence);
    }
}
BENCHMARK(BM_UpdatePresenceFullPool);

void BM_ClassifyFullPool(benchmark::State& state) {
    FullPool pool;
    if (!pool.ready) {
        state.SkipWithError("Init");
        return;
    }
    for (auto _ : state) {
        pool.tracker.ClassifyNear();
        pool.tracker.ClassifyFar();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClassifyFullPool);

void BM_GetEventsFullPool(benchmark::State& state) {
    FullPool pool;
    if (!pool.ready) {
        state.SkipWithError("Init");
        return;
    }
    VehicleEventList events;
    for (auto _ : state) {
        pool.tracker.GetEvents(events);
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(BM_GetEventsFullPool);

// The lane records of a full event list of the pool, with a stop box in every lane.
void BM_ComposeFullEventList(benchmark::State& state) {
    FullPool pool;
    EngineCalibration calibration;
    if (!pool.ready ||
        BuildCalibration(SampleInitParamsForFrame(6, 1920, 1080), calibration) != ORVEX_OK) {
        state.SkipWithError("Init");
        return;
    }
    VehicleEventList events;
    pool.tracker.GetEvents(events);
    LanePresence stops[6];
    int32_t presence[6];
    for (int32_t i = 0; i < 6; ++i) {
        stops[i] = {1, 60, 99, i * 64 + 8, i * 64 + 40};
        presence[i] = i % 2;
    }
    C_LaneReporter reporter;
    reporter.Init(&calibration, 1920, 1080, 25);
    ORVEX_LaneResult out[6];
    for (auto _ : state) {
        reporter.Compose(events, stops, presence, out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["events"] = events.count;
}
BENCHMARK(BM_ComposeFullEventList);

}  // namespace
