// Per analysed frame, for 1, 3 and 6 lanes: the headlight tracker on a noisy half grid with a
// lamp pair travelling down every lane, and the stop detector on run lists in which every lane
// holds a halted vehicle and a moving one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/phase_a/band_runs.h"
#include "engine/phase_a/headlight_tracker.h"
#include "engine/phase_a/stop_detector.h"

namespace {

// The half grid is 96 rows high, and both benchmarks make it lanes*32 columns wide.
constexpr int32_t kHalfHeight = 96;
constexpr int32_t kFrames = 16;  // the scene repeats after this many analysed frames

// One entry per analysed frame. halfC[t] and halfB[t] each hold a*kHalfHeight values, row by row,
// with rows a wide.
struct LampScene {
    std::vector<std::vector<int16_t>> halfC;
    std::vector<std::vector<int16_t>> halfB;
};

LampScene MakeLampScene(int32_t a, int32_t lanes) {
    LampScene scene;
    // A fixed seed makes every run build the same scene.
    uint32_t noise = 12345;
    for (int32_t t = 0; t < kFrames; ++t) {
        std::vector<int16_t> c(a * kHalfHeight);
        std::vector<int16_t> b(a * kHalfHeight);
        for (size_t i = 0; i < c.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            // A single draw feeds both grids. Its top 12 bits go to c and its low 12 bits go to b,
            // each shifted into -2048..2047.
            c[i] = static_cast<int16_t>(static_cast<int32_t>(noise >> 20) - 2048);
            b[i] = static_cast<int16_t>(static_cast<int32_t>(noise & 0xfff) - 2048);
        }
        for (int32_t lane = 0; lane < lanes; ++lane) {
            // The lamps begin with top row 8 and move down 4 rows per frame. At frame 15 top is
            // 68, and the lowest row written, top+4 = 72, still lies inside the 96 rows.
            const int32_t top = 4 * (2 + t);
            // Each lane gets two lamps, 13 columns apart within its 32 columns.
            for (int32_t x : {lane * 32 + 8, lane * 32 + 21}) {
                // Written after the noise, so the lamp values overwrite it. c gets -2000 just
                // above the 4-row lamp and 2000 just below it; b gets -2000 to its left and 2000
                // to its right on each of those rows.
                c[(top - 1) * a + x] = -2000;
                c[(top + 4) * a + x] = 2000;
                for (int32_t r = top; r < top + 4; ++r) {
                    b[r * a + x - 1] = -2000;
                    b[r * a + x + 1] = 2000;
                }
            }
        }
        scene.halfC.push_back(std::move(c));
        scene.halfB.push_back(std::move(b));
    }
    return scene;
}

void BM_HeadlightTracker(benchmark::State& state) {
    const int32_t lanes = static_cast<int32_t>(state.range(0));
    const int32_t a = lanes * 32;
    const LampScene scene = MakeLampScene(a, lanes);
    C_HeadlightTracker tracker;
    if (!tracker.Init(a, kHalfHeight)) {
        state.SkipWithError("Init");
        return;
    }
    LightPositions lights{};
    int32_t t = 0;
    for (auto _ : state) {
        // The input points into scene, which outlives the loop.
        const HeadlightInput input{scene.halfC[t].data(), scene.halfB[t].data()};
        tracker.Process(&input);
        tracker.GetResults(&lights);
        benchmark::DoNotOptimize(lights.count);
        // Steps through the 16 frames and wraps back to frame 0.
        t = (t + 1) % kFrames;
    }
}
BENCHMARK(BM_HeadlightTracker)->Arg(1)->Arg(3)->Arg(6);

void BM_StopDetector(benchmark::State& state) {
    const int32_t lanes = static_cast<int32_t>(state.range(0));
    const int32_t a = lanes * 32;
    // One moving list per analysed frame, all filled before timing starts.
    BandRunStorage moving[kFrames];
    BandRunStorage motion;
    BandRunStorage strong;
    C_StopDetector detector;
    if (!motion.Allocate(a) || !strong.Allocate(a) || !detector.Init(a, kHalfHeight)) {
        state.SkipWithError("Init");
        return;
    }
    // Both lists are emptied before appending. Motion then stays empty for the whole benchmark.
    strong.List().ClearCounts();
    motion.List().ClearCounts();
    for (int32_t lane = 0; lane < lanes; ++lane) {
        for (int32_t band = 8; band <= 12; ++band) {
            // The halted vehicle is the same label-1 run in bands 8 to 12 of each lane, and it is
            // identical in every frame.
            strong.List().Append(band, BandRun{lane * 32 + 4, lane * 32 + 20, 1});
        }
    }
    for (int32_t t = 0; t < kFrames; ++t) {
        if (!moving[t].Allocate(a)) {
            state.SkipWithError("Allocate");
            return;
        }
        moving[t].List().ClearCounts();
        for (int32_t lane = 0; lane < lanes; ++lane) {
            // The moving vehicle sits in band 10 in frame 0 and in band 1+t afterwards. That is
            // band 2 at t = 1 through band 16 at t = 15, one band per frame.
            moving[t].List().Append(t == 0 ? 10 : 1 + t, BandRun{lane * 32 + 4, lane * 32 + 20, 1});
        }
    }
    int32_t t = 0;
    for (auto _ : state) {
        // Each frame makes the calls in this order: input, candidates, regions, then stops.
        detector.SetInput(LabelledRunLists{moving[t].List(), motion.List(), strong.List()});
        detector.UpdateCandidates();
        detector.UpdateRegions();
        const StopBoxList* boxes = nullptr;
        detector.GetStops(&boxes);
        benchmark::DoNotOptimize(boxes);
        t = (t + 1) % kFrames;
    }
}
BENCHMARK(BM_StopDetector)->Arg(1)->Arg(3)->Arg(6);

}  // namespace
