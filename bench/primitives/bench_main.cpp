#include <benchmark/benchmark.h>

#include "bench_registry.h"
#include "engine/primitives/processor_dispatch.h"

int main(int argc, char** argv) {
    // The library selects the class at load; this program links the primitives statically.
    SelectProcessorClass();
    RegisterPrimitiveBenchmarks();
#ifdef ORVEX_BENCH_WITH_OPENCV
    RegisterOpenCvBenchmarks();
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
