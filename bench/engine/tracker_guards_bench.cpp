// The tracker's three guards per phase-B call on a busy rendered 1920 x 1080 clip, against the
// whole tracker: a second tracker follows the engine's, step by step on the engine's own input
// of each reporting call, with the steps timed in groups. The guards are the early targets, the
// shadow regions (their moves, and the marking and laying inside each creation) and the
// narrow-target suppression.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/tracker/vehicle_tracker.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpCalls = 272;  // past the 256th call, where the tracker starts
constexpr int kTimedFrames = 600;  // analysed frames of the 60 s clip after the warm-up

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Seconds spent in each group of steps, summed over the timed calls.
struct StepTimes {
    double early = 0;        // UpdateEarlyTargets, StartEarlyTargets
    double machines = 0;     // StepTargetsNear, StepTargetsFar
    double shadowMoves = 0;  // MoveShadowsNear, MoveShadowsFar
    double creation = 0;     // StartTargetsNear, StartTargetsFar, with marking and laying
    double reports = 0;      // ClassifyNear, ClassifyFar, UpdatePresence
    double suppression = 0;  // SuppressNarrowTargets
    int64_t regionsLaid = 0;
    int64_t regionsHeld = 0;  // summed over the calls: the list's length after each
    int64_t earlyHeld = 0;
    int64_t diverged = 0;  // calls after which the two trackers' lists differ in length
};

// One ready call of the tracker, as its driver makes it, with the groups timed.
void TimedProcess(C_VehicleTracker& tracker, const TrackerInput* input, StepTimes& times) {
    tracker.input = input;
    if (input->ready == 0) {
        return;
    }
    const auto t0 = Clock::now();
    tracker.UpdateEarlyTargets();
    tracker.StartEarlyTargets();
    const auto t1 = Clock::now();
    tracker.StepTargetsNear();
    tracker.StepTargetsFar();
    const auto t2 = Clock::now();
    tracker.MoveShadowsNear();
    tracker.MoveShadowsFar();
    const int32_t regionsBefore = tracker.shadows.Count();
    const auto t3 = Clock::now();
    tracker.StartTargetsNear();
    tracker.StartTargetsFar();
    const auto t4 = Clock::now();
    tracker.ClassifyNear();
    tracker.ClassifyFar();
    tracker.UpdatePresence();
    const auto t5 = Clock::now();
    tracker.SuppressNarrowTargets();
    const auto t6 = Clock::now();
    times.early += Seconds(t0, t1);
    times.machines += Seconds(t1, t2);
    times.shadowMoves += Seconds(t2, t3);
    times.creation += Seconds(t3, t4);
    times.reports += Seconds(t4, t5);
    times.suppression += Seconds(t5, t6);
    times.regionsLaid += tracker.shadows.Count() - regionsBefore;
    times.regionsHeld += tracker.shadows.Count();
    times.earlyHeld += tracker.earlyTargets.Count();
}

// range(0): seconds between the vehicles of a lane, in tenths. The iteration time is that of the
// guards' own steps; the counters give each group per call in microseconds.
void BM_TrackerGuardsPerCall1080p(benchmark::State& state) {
    road_render::SceneConfig config;
    config.width = 1920;
    config.height = 1080;
    config.lanes = 6;
    config.duration = 60;
    config.meanGap = static_cast<double>(state.range(0)) / 10.0;
    config.seed = 3;
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    EngineCalibration calibration;
    C_Engine engine;
    C_VehicleTracker mirror;
    if (BuildCalibration(params, calibration) != ORVEX_OK ||
        !engine.Rebuild(calibration, config.width, config.height, config.fps) ||
        !mirror.Init({engine.Tracker().gridWidth, engine.Tracker().bandCount,
                      static_cast<int32_t>(calibration.lanes), calibration.directions,
                      engine.Tracker().planeWidth, engine.Tracker().planeHeight,
                      calibration.shares})) {
        state.SkipWithError("the engine did not start");
        return;
    }

    std::vector<uint8_t> frame(renderer->FrameBytes());
    ORVEX_LaneResult out[6];
    StepTimes times;
    int call = 0;
    // Each analysing call gets its own frame; the reporting call after it reads none. The mirror
    // runs on the input of every reporting call, from the first, so that it holds what the
    // engine's tracker holds.
    const auto analysedFrame = [&] {
        renderer->Render(call, frame.data());
        engine.ProcessFrame(frame.data(), out);
        engine.ProcessFrame(frame.data(), out);
        call += 2;
    };
    for (; call < kWarmUpCalls;) {
        analysedFrame();
        TimedProcess(mirror, engine.Tracker().input, times);
    }
    times = StepTimes{};
    for (auto _ : state) {
        analysedFrame();
        const double guardsBefore = times.early + times.shadowMoves + times.suppression;
        TimedProcess(mirror, engine.Tracker().input, times);
        const C_VehicleTracker& tracker = engine.Tracker();
        times.diverged += tracker.targets.Count() != mirror.targets.Count() ||
                          tracker.earlyTargets.Count() != mirror.earlyTargets.Count() ||
                          tracker.shadows.Count() != mirror.shadows.Count();
        state.SetIterationTime(times.early + times.shadowMoves + times.suppression - guardsBefore);
    }
    const auto perCall = [&](double seconds) {
        return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
    };
    state.counters["early_us"] = perCall(times.early);
    state.counters["shadow_moves_us"] = perCall(times.shadowMoves);
    state.counters["suppress_us"] = perCall(times.suppression);
    state.counters["tracker_us"] = perCall(times.early + times.machines + times.shadowMoves +
                                           times.creation + times.reports + times.suppression);
    state.counters["creation_us"] = perCall(times.creation);
    state.counters["regions_laid"] = benchmark::Counter(static_cast<double>(times.regionsLaid),
                                                        benchmark::Counter::kAvgIterations);
    state.counters["regions_held"] = benchmark::Counter(static_cast<double>(times.regionsHeld),
                                                        benchmark::Counter::kAvgIterations);
    state.counters["early_held"] = benchmark::Counter(static_cast<double>(times.earlyHeld),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["diverged_calls"] = static_cast<double>(times.diverged);
}
BENCHMARK(BM_TrackerGuardsPerCall1080p)
    ->Arg(15)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMicrosecond);

// Marking a new target against a full list of shadow regions and laying its own, the work each
// creation adds; the region is taken back so that every iteration sees 39 others.
void BM_MarkAndLayShadowFullList(benchmark::State& state) {
    const uint32_t directions[6] = {1, 1, 1, 0, 0, 0};
    const int32_t shares[6] = {17, 16, 17, 16, 17, 17};
    std::vector<int32_t> lean(size_t{192} * 24, -1);
    TrackerInput input{};
    input.ready = 1;
    input.leanTable = lean.data();
    C_VehicleTracker tracker;
    if (!tracker.Init({192, 24, 6, directions, 384, 192, shares})) {
        state.SkipWithError("Init");
        return;
    }
    tracker.input = &input;
    VehicleTarget t;
    MakeBlank(t);
    t.direction = 1;
    t.shift = 12.0f;
    TargetSegment& s = t.segments[0];
    for (int32_t i = 0; i < 39; ++i) {
        s.top = 14 + i % 5;
        s.bottom = 22;
        s.left = s.topLeft = s.bottomLeft = (i * 29) % 170;
        s.right = s.topRight = s.bottomRight = s.left + 18;
        tracker.AddShadowNear(t);
    }
    s.top = 17;
    s.left = s.topLeft = s.bottomLeft = 70;
    s.right = s.topRight = s.bottomRight = 90;
    for (auto _ : state) {
        tracker.MarkOccludedNear(t);
        tracker.AddShadowNear(t);
        benchmark::DoNotOptimize(t.occluded);
        tracker.shadows.RemoveAt(tracker.shadows.Count() - 1);
    }
}
BENCHMARK(BM_MarkAndLayShadowFullList);

}  // namespace
