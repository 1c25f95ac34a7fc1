// One phase A call on a 1920 x 1080 frame for 1, 3 and 6 lanes, its frame preparation alone, and
// the cost of merely reading the frame bytes that the plane samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/frame/prj_image_builder.h"
#include "sample_scene.h"

namespace {

// Frames are one byte per pixel, so Frame allocates 1920 * 1080 = 2,073,600 bytes.
constexpr int32_t kWidth = 1920, kHeight = 1080;

// There is no benchmark state to skip with here, so a failed calibration build aborts the whole
// run.
EngineCalibration Calibrate(uint32_t lanes) {
    EngineCalibration calibration{};
    if (BuildCalibration(SampleInitParamsForFrame(lanes, kWidth, kHeight), calibration) !=
        ORVEX_OK) {
        std::abort();
    }
    return calibration;
}

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < frame.size(); ++i) {
        // Each pixel gets a byte that varies with its index. The product is taken in size_t and
        // the cast keeps bits 24 to 31, so i = 1 gives 2654435761 >> 24 = 158.
        frame[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    }
    return frame;
}

void PhaseA(benchmark::State& state) {
    const auto lanes = static_cast<uint32_t>(state.range(0));
    C_Engine engine;
    // 25 stands where the rendered-clip benchmarks pass config.fps. A failed build marks the run
    // as an error, so an unbuilt engine is never timed.
    if (!engine.Rebuild(Calibrate(lanes), kWidth, kHeight, 25)) {
        state.SkipWithError("build failed");
        return;
    }
    const std::vector<uint8_t> frame = Frame();
    for (auto _ : state) {
        engine.ProcessPhaseA(frame.data());
        // Makes the compiler treat all memory as written, so the stores of the phase A call cannot
        // be dropped.
        benchmark::ClobberMemory();
    }
    // Items are plane pixels, lanes*64 wide by 192 high, so 3 lanes count 36,864 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * lanes * 64 * 192);
}

// Frame preparation alone: resampling, derivatives, half-grid sums and background.
void FramePreparation(benchmark::State& state) {
    const auto lanes = static_cast<uint32_t>(state.range(0));
    const EngineCalibration calibration = Calibrate(lanes);
    C_PrjImageBuilder builder;
    // The plane is sized as PhaseA counts it. B starts zeroed and is then filled with the
    // calibration's nine B values.
    PrjImageParams params{kWidth, kHeight, int32_t(lanes) * 64, 192, {}};
    std::copy(calibration.B, calibration.B + 9, params.B);
    if (!builder.Init(params)) {
        state.SkipWithError("init failed");
        return;
    }
    const std::vector<uint8_t> frame = Frame();
    for (auto _ : state) {
        builder.Process(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * lanes * 64 * 192);
}

// The floor under the resampling: one table read and one frame read per plane pixel.
void ReadSampledBytes(benchmark::State& state) {
    const auto lanes = static_cast<uint32_t>(state.range(0));
    const EngineCalibration calibration = Calibrate(lanes);
    C_PrjImageBuilder builder;
    PrjImageParams params{kWidth, kHeight, int32_t(lanes) * 64, 192, {}};
    std::copy(calibration.B, calibration.B + 9, params.B);
    if (!builder.Init(params)) {
        state.SkipWithError("init failed");
        return;
    }
    // The table is taken from the initialised builder, so its count is set and its entries are
    // used directly as offsets into the frame.
    const PrjLookupTable& lut = builder.LookupTable();
    const std::vector<uint8_t> frame = Frame();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t k = 0; k < lut.count; ++k) {
            sum += frame[lut.entries[k]];
        }
        // Keeping the sum live stops the compiler from removing the read loop.
        benchmark::DoNotOptimize(sum);
    }
    // This benchmark counts table entries, whereas the other two count lanes*64*192.
    state.SetItemsProcessed(state.iterations() * lut.count);
}

}  // namespace

// Each Arg is the lane count, read back through range(0).
BENCHMARK(PhaseA)->Arg(1)->Arg(3)->Arg(6);
BENCHMARK(FramePreparation)->Arg(1)->Arg(3)->Arg(6);
BENCHMARK(ReadSampledBytes)->Arg(1)->Arg(3)->Arg(6);
