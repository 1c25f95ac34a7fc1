// Aligned benchmark images with a margin that the filters may read, and the engine's sizes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"

#ifdef ORVEX_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

enum class Layout {
    Framed,  // the region lies two pixels and two rows inside the allocation (for the filters)
    Packed,  // rows back to back, as the engine keeps its planes
};

// An image from the primitives' allocator, filled with random pixels.
template <typename T>
class BenchImage {
public:
    explicit BenchImage(ImgSize size, Layout layout = Layout::Framed, uint32_t seed = 1)
        : m_size(size), m_margin(layout == Layout::Framed ? 2 : 0) {
        if (layout == Layout::Framed) {
            m_base =
                static_cast<T*>(Allocate(size.width + 2 * m_margin, size.height + 2 * m_margin));
        } else {
            m_base = static_cast<T*>(Allocate(size.width * size.height, 1));
            m_step = size.width * static_cast<int32_t>(sizeof(T));
        }
        std::mt19937 random(seed);
        auto* bytes = reinterpret_cast<unsigned char*>(m_base);
        for (int64_t i = 0; i < int64_t{m_step} * (size.height + 2 * m_margin); ++i) {
            bytes[i] = static_cast<unsigned char>(random());
        }
    }
    ~BenchImage() { ImgFree(m_base); }
    BenchImage(const BenchImage&) = delete;
    BenchImage& operator=(const BenchImage&) = delete;

    T* roi() {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(m_base) + m_margin * m_step) +
               m_margin;
    }
    int32_t step() const { return m_step; }
    ImgSize size() const { return m_size; }
    int64_t RegionBytes() const { return int64_t{m_size.width} * m_size.height * sizeof(T); }

#ifdef ORVEX_BENCH_WITH_OPENCV
    cv::Mat Mat(int type) {
        return cv::Mat(m_size.height, m_size.width, type, roi(), m_step);
    }
#endif

private:
    void* Allocate(int32_t width, int32_t height) {
        if constexpr (sizeof(T) == 1) {
            return ImgAlloc8(width, height, &m_step);
        } else {
            return ImgAlloc16(width, height, &m_step);
        }
    }

    ImgSize m_size;
    int32_t m_margin;
    int32_t m_step = 0;
    T* m_base = nullptr;
};

inline ImgSize SizeOf(const benchmark::State& state) {
    return {static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))};
}

// Planes of 64..384 x 192, half grids of 32..192 x 96 and a full-HD frame.
inline void EngineSizes(benchmark::internal::Benchmark* b) {
    for (int64_t width : {64, 128, 256, 384}) {
        b->Args({width, 192});
    }
    for (int64_t width : {32, 96, 192}) {
        b->Args({width, 96});
    }
    b->Args({1920, 1080});
}

// The builds a benchmark compares: the one the dispatch chose and the class-0 build.
inline const PrimitiveTable& ClassZero() {
    return primitive_builds::generic::kTable;
}
