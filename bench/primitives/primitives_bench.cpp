// Each routine through the dispatch (the build chosen for this processor) and its class-0
// build, on the engine's image sizes and a full-HD frame, and a plain copy of the same bytes as
// the yardstick of the element-wise routines. The filters read around a framed region; the
// element-wise routines run on packed images like the engine's planes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench_images.h"
#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"
#include "engine/primitives/processor_dispatch.h"

namespace {

// The dispatch stubs as a table, so that one benchmark body serves both builds.
const PrimitiveTable kDispatched = {
    ImgAlloc8,         ImgAlloc16,        ImgAlloc32,     ImgFree,        ImgFilterRow16,
    ImgFilterColumn16, ImgSobelX8To16,    ImgSobelY8To16, ImgAdd16Scaled, ImgSub16Scaled,
    ImgAbs16,          ImgCompareConst16, ImgAnd8,        ImgSet16,
};

// The box kernel sums to 5 and runs with divisor 1; the binomial kernel sums to 16 and runs with
// divisor 16, so its output keeps the input's scale.
constexpr int32_t kBox[] = {1, 1, 1, 1, 1};
constexpr int32_t kBinomial[] = {1, 4, 6, 4, 1};

void CountPixels(benchmark::State& state, ImgSize size) {
    state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

void Check(benchmark::State& state, ImgStatus status) {
    // A failing status marks the run as errored, so a broken routine is not reported as a timing.
    if (status != ImgOk) {
        state.SkipWithError("routine failed");
    }
}

// A 5-tap filter along rows (alongRow) or columns; binomial selects the float-kernel path.
void Filter(benchmark::State& state, const PrimitiveTable* t, bool alongRow, bool binomial) {
    // Both images use the default framed layout, because the filters read pixels outside the
    // region.
    const ImgSize size = SizeOf(state);
    BenchImage<int16_t> src(size);
    BenchImage<int16_t> dst(size);
    // The routine is taken from the table once, outside the loop, so only the call itself is
    // timed.
    const auto filter = alongRow ? t->filterRow16 : t->filterColumn16;
    const int32_t* kernel = binomial ? kBinomial : kBox;
    const int32_t divisor = binomial ? 16 : 1;
    for (auto _ : state) {
        Check(state,
              filter(src.roi(), src.step(), dst.roi(), dst.step(), size, kernel, 5, 2, divisor));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

void Sobel(benchmark::State& state, const PrimitiveTable* t, bool alongX, int32_t maskSize) {
    const ImgSize size = SizeOf(state);
    // An 8-bit source and a 16-bit destination, both framed for the mask's border reads.
    BenchImage<uint8_t> src(size);
    BenchImage<int16_t> dst(size);
    const auto sobel = alongX ? t->sobelX8To16 : t->sobelY8To16;
    for (auto _ : state) {
        Check(state, sobel(src.roi(), src.step(), dst.roi(), dst.step(), size, maskSize));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

void AddSub(benchmark::State& state, const PrimitiveTable* t, bool subtract, int32_t scale) {
    const ImgSize size = SizeOf(state);
    // Seeds 1 and 2 give the two operands different contents.
    BenchImage<int16_t> a(size, Layout::Packed, 1);
    BenchImage<int16_t> b(size, Layout::Packed, 2);
    BenchImage<int16_t> dst(size, Layout::Packed);
    // The scale is passed through unchanged; it is registered as 0 for add and subtract and as 1
    // for a second add.
    const auto routine = subtract ? t->sub16Scaled : t->add16Scaled;
    for (auto _ : state) {
        Check(state,
              routine(a.roi(), a.step(), b.roi(), b.step(), dst.roi(), dst.step(), size, scale));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

void Abs(benchmark::State& state, const PrimitiveTable* t) {
    const ImgSize size = SizeOf(state);
    BenchImage<int16_t> src(size, Layout::Packed);
    BenchImage<int16_t> dst(size, Layout::Packed);
    for (auto _ : state) {
        Check(state, t->abs16(src.roi(), src.step(), dst.roi(), dst.step(), size));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

void Compare(benchmark::State& state, const PrimitiveTable* t) {
    const ImgSize size = SizeOf(state);
    BenchImage<int16_t> src(size, Layout::Packed);
    // The 16-bit source is compared with 400, and the result goes to an 8-bit mask of the same
    // size.
    BenchImage<uint8_t> dst(size, Layout::Packed);
    for (auto _ : state) {
        Check(state, t->compareConst16(src.roi(), src.step(), 400, dst.roi(), dst.step(), size,
                                       ImgCmpGreater));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

void And(benchmark::State& state, const PrimitiveTable* t) {
    const ImgSize size = SizeOf(state);
    BenchImage<uint8_t> a(size, Layout::Packed, 1);
    BenchImage<uint8_t> b(size, Layout::Packed, 2);
    BenchImage<uint8_t> dst(size, Layout::Packed);
    for (auto _ : state) {
        Check(state, t->and8(a.roi(), a.step(), b.roi(), b.step(), dst.roi(), dst.step(), size));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

void Set(benchmark::State& state, const PrimitiveTable* t) {
    const ImgSize size = SizeOf(state);
    BenchImage<int16_t> dst(size, Layout::Packed);
    for (auto _ : state) {
        // Fills the whole packed region with -7.
        Check(state, t->set16(-7, dst.roi(), dst.step(), size));
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

// An image of the size and its release, for pixels of 1, 2 or 4 bytes.
void AllocFree(benchmark::State& state, const PrimitiveTable* t, int32_t pixelBytes) {
    // No pixels are counted here: each iteration times one allocation and its release. Any
    // pixelBytes other than 1 or 2 selects the 4-byte allocator.
    const ImgSize size = SizeOf(state);
    for (auto _ : state) {
        int32_t step = 0;
        void* image =
            pixelBytes == 1   ? static_cast<void*>(t->alloc8(size.width, size.height, &step))
            : pixelBytes == 2 ? static_cast<void*>(t->alloc16(size.width, size.height, &step))
                              : static_cast<void*>(t->alloc32(size.width, size.height, &step));
        benchmark::DoNotOptimize(image);
        t->free(image);
    }
}

// The yardstick of the element-wise routines: a copy of one packed image of the same size.
template <typename T>
void Copy(benchmark::State& state) {
    const ImgSize size = SizeOf(state);
    BenchImage<T> src(size, Layout::Packed);
    BenchImage<T> dst(size, Layout::Packed);
    // For a 384 x 192 plane of int16_t this is 2 * 384 * 192 = 147456 bytes. Packed images have no
    // row padding, so a single memcpy covers the region.
    const size_t bytes = sizeof(T) * static_cast<size_t>(size.width) * size.height;
    for (auto _ : state) {
        std::memcpy(dst.roi(), src.roi(), bytes);
        benchmark::ClobberMemory();
    }
    CountPixels(state, size);
}

template <typename Body, typename... Args>
void RegisterBuilds(const std::string& name, Body body, Args... args) {
    // The same body is registered twice, under "/dispatched" and "/class0". The table pointer is
    // passed as its first extra argument, followed by the forwarded arguments.
    benchmark::RegisterBenchmark((name + "/dispatched").c_str(), body, &kDispatched, args...)
        ->Apply(EngineSizes);
    benchmark::RegisterBenchmark((name + "/class0").c_str(), body, &ClassZero(), args...)
        ->Apply(EngineSizes);
}

}  // namespace

void RegisterPrimitiveBenchmarks() {
    // Each name pairs a body with the arguments that select its variant; the names match those in
    // the OpenCV group, so results line up side by side.
    RegisterBuilds("FilterRow16Box5", Filter, true, false);
    RegisterBuilds("FilterColumn16Box5", Filter, false, false);
    RegisterBuilds("FilterRow16Binomial5", Filter, true, true);
    RegisterBuilds("FilterColumn16Binomial5", Filter, false, true);
    RegisterBuilds("SobelX8To16_3x3", Sobel, true, int32_t{ImgMask3x3});
    RegisterBuilds("SobelY8To16_3x3", Sobel, false, int32_t{ImgMask3x3});
    RegisterBuilds("SobelX8To16_5x5", Sobel, true, int32_t{ImgMask5x5});
    RegisterBuilds("SobelY8To16_5x5", Sobel, false, int32_t{ImgMask5x5});
    RegisterBuilds("Add16Scaled0", AddSub, false, 0);
    RegisterBuilds("Add16Scaled1", AddSub, false, 1);
    RegisterBuilds("Sub16Scaled0", AddSub, true, 0);
    RegisterBuilds("Abs16", Abs);
    RegisterBuilds("CompareConst16", Compare);
    RegisterBuilds("And8", And);
    RegisterBuilds("Set16", Set);
    RegisterBuilds("Alloc8Free", AllocFree, 1);
    RegisterBuilds("Alloc16Free", AllocFree, 2);
    RegisterBuilds("Alloc32Free", AllocFree, 4);
    // The memcpy yardstick does not depend on a table, so it is registered once for each pixel
    // size.
    benchmark::RegisterBenchmark("Copy16/memcpy", Copy<int16_t>)->Apply(EngineSizes);
    benchmark::RegisterBenchmark("Copy8/memcpy", Copy<uint8_t>)->Apply(EngineSizes);
}
