// Per analysed frame: the edge-run analysis alone, followed by the motion-direction voting, and
// the vertical-edge analysis, for 1, 3 and 6 lanes, on a synthetic half grid in which every
// lane carries vehicle fronts moving along the bands over a textured road.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/phase_a/band_runs.h"
#include "engine/phase_a/edge_run_analyser.h"
#include "engine/phase_a/hmotion_voter.h"
#include "engine/phase_a/vedge_analyser.h"

namespace {

constexpr int32_t kHalfHeight = 96;
constexpr int32_t kFrames = 32;  // the scene repeats after this many analysed frames

// Edge responses of the half grid for kFrames analysed frames.
struct Scene {
    // Equal to a = lanes*32, the half-grid width.
    int32_t width;
    std::vector<std::vector<int16_t>> halfC;
    std::vector<std::vector<int16_t>> halfB;
    // prj and bg8 hold 4*a*kHalfHeight bytes, the 2a by 192 grid that VerticalEdges initialises
    // its analyser with. For 3 lanes that is 36,864 bytes.
    std::vector<uint8_t> prj;
    std::vector<uint8_t> bg8;
};

Scene MakeScene(int32_t lanes) {
    Scene scene;
    const int32_t a = lanes * 32;
    scene.width = a;
    // A fixed seed makes every run build the same scene.
    uint32_t noise = 12345;
    for (int32_t t = 0; t < kFrames; ++t) {
        std::vector<int16_t> c(a * kHalfHeight);
        std::vector<int16_t> b(a * kHalfHeight);
        for (auto& v : c) {
            noise = noise * 1664525u + 1013904223u;
            // Bits 23 to 31 give 0..511, shifted to -256..255. Only c gets noise; b stays zero
            // outside the vehicles.
            v = static_cast<int16_t>(static_cast<int32_t>(noise >> 23) - 256);
        }
        for (int32_t lane = 0; lane < lanes; ++lane) {
            // Odd lanes travel up the bands, even lanes down; two vehicles per lane.
            for (int32_t vehicle = 0; vehicle < 2; ++vehicle) {
                // Vehicles advance 3 rows per frame, the second one 48 rows behind the first. 32
                // frames of 3 rows make 96 = kHalfHeight, so the loop is seamless: at t = 31
                // vehicle 0 is at row 93, and at frame 0 it is back at row 0.
                const int32_t offset = (3 * t + 48 * vehicle) % kHalfHeight;
                // Odd lanes mirror the offset, so offset 0 puts the front at row 95. The body
                // still extends towards higher rows, where it is clipped.
                const int32_t front = lane % 2 == 0 ? offset : kHalfHeight - 1 - offset;
                // The body covers rows front to front+11, clipped at row 95, and columns lane*32+6
                // to lane*32+25.
                for (int32_t row = front; row < front + 12 && row < kHalfHeight; ++row) {
                    for (int32_t x = lane * 32 + 6; x < lane * 32 + 26; ++x) {
                        // c is 1500 on the front row and -700 on the rows below it.
                        c[row * a + x] = static_cast<int16_t>(row == front ? 1500 : -700);
                        // b is 1600 in the leftmost body column and (x%5)*80, between 0 and 320,
                        // elsewhere.
                        b[row * a + x] =
                            static_cast<int16_t>(x == lane * 32 + 6 ? 1600 : (x % 5) * 80);
                    }
                }
            }
        }
        scene.halfC.push_back(std::move(c));
        scene.halfB.push_back(std::move(b));
    }
    // Constant plane and background values; only the half grids change from frame to frame.
    scene.prj.assign(4 * a * kHalfHeight, 90);
    scene.bg8.assign(4 * a * kHalfHeight, 80);
    return scene;
}

void EdgeRunsAndVoting(benchmark::State& state, bool voting) {
    const Scene scene = MakeScene(static_cast<int32_t>(state.range(0)));
    const int32_t a = scene.width;
    C_EdgeRunAnalyser analyser;
    C_HMotionVoter voter;
    if (!analyser.Init(a, kHalfHeight) || !voter.Init(a, kHalfHeight)) {
        state.SkipWithError("init failed");
        return;
    }
    EdgeRunLists lists;
    LabelledRunLists labelled;
    VoterInput voterInput;
    // The voter is given the address of voterInput once. Each iteration then overwrites that
    // object in place instead of passing a new one.
    voter.SetInput(&voterInput);
    int32_t t = 0;
    for (auto _ : state) {
        const int32_t next = (t + 1) % kFrames;
        // The frame after t goes first and frame t second, so every call sees a consecutive pair,
        // including the wrap from frame 31 to frame 0.
        const EdgeRunInput input{scene.halfC[next].data(), scene.halfC[t].data()};
        analyser.Process(&input);
        analyser.GetLists(&lists);
        // With voting false only the analyser is timed. With it true the voter steps are added, so
        // the gap between the two benchmarks is the voting cost.
        if (voting) {
            voterInput = VoterInput{lists.moving, lists.motion, lists.strong};
            // The voter steps run in this order: strips, labels, collection, then reading the
            // lists.
            voter.UpdateStrips();
            voter.LabelMovingRuns();
            voter.CollectLabelledRuns();
            voter.GetLists(&labelled);
            benchmark::DoNotOptimize(labelled.moving.count[10]);
        }
        // Keeps the analyser's lists live in both variants.
        benchmark::DoNotOptimize(lists.moving.count[10]);
        t = next;
    }
    // One item is one analysed frame.
    state.SetItemsProcessed(state.iterations());
}

void EdgeRuns(benchmark::State& state) {
    EdgeRunsAndVoting(state, false);
}
void EdgeRunsThenVoting(benchmark::State& state) {
    EdgeRunsAndVoting(state, true);
}

void VerticalEdges(benchmark::State& state) {
    const Scene scene = MakeScene(static_cast<int32_t>(state.range(0)));
    const int32_t a = scene.width;
    // A zero-filled half-grid mask that is never changed.
    std::vector<uint8_t> foreground(a * kHalfHeight);
    C_VEdgeAnalyser analyser;
    // The analyser is sized to the 2a by 192 grid, while the halfB inputs are a by 96.
    if (!analyser.Init(2 * a, 2 * kHalfHeight)) {
        state.SkipWithError("init failed");
        return;
    }
    int32_t t = 0;
    for (auto _ : state) {
        const int32_t next = (t + 1) % kFrames;
        const VEdgeInput input{scene.prj.data(), scene.halfB[next].data(), scene.halfB[t].data(),
                               foreground.data(), scene.bg8.data()};
        analyser.Process(&input);
        benchmark::DoNotOptimize(analyser.VertMoving()[a * 10]);
        t = next;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Each Arg is the lane count. Results are reported in microseconds.
BENCHMARK(EdgeRuns)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(EdgeRunsThenVoting)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(VerticalEdges)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);
