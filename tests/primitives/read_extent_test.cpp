// The filters read exactly the pixels around the region that their contract names: each source
// here is a block holding just those pixels, placed against an inaccessible page at its end or at
// its start, so that a read beyond them faults in every build as it is compiled for use (the
// sanitizer build does not vectorise); the result is checked against the reference on the block.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"
#include "reference_primitives.h"

namespace {

// Each build's table, called directly rather than through the class dispatch.
const PrimitiveTable* const kBuilds[] = {
    &primitive_builds::generic::kTable, &primitive_builds::sse3::kTable,
    &primitive_builds::ssse3::kTable,   &primitive_builds::sse41::kTable,
    &primitive_builds::avx::kTable,     &primitive_builds::avx2::kTable,
};

// Readable bytes with an inaccessible page right after them (flushEnd) or right before them.
class GuardedBlock {
public:
    GuardedBlock(size_t bytes, bool flushEnd) {
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages and adds one guard page on each side. For example, 100 bytes
        // with 4096-byte pages gives 3 pages, 12288 bytes.
        m_length = ((bytes + page - 1) / page + 2) * page;
        void* mapping =
            mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            throw std::bad_alloc();
        }
        m_mapping = static_cast<unsigned char*>(mapping);
        // The first and last pages become inaccessible, so any touch of them faults.
        mprotect(m_mapping, page, PROT_NONE);
        mprotect(m_mapping + m_length - page, page, PROT_NONE);
        // With flushEnd, the data ends exactly at the trailing guard: in the example above it
        // starts at offset 12288 - 4096 - 100 = 8092. Otherwise it starts right after the leading
        // guard.
        m_data = flushEnd ? m_mapping + m_length - page - bytes : m_mapping + page;
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    // Unmaps the whole mapping, guards included. Copying is deleted so that exactly one object
    // unmaps it.
    ~GuardedBlock() { munmap(m_mapping, m_length); }

    unsigned char* data() const { return m_data; }

private:
    unsigned char* m_mapping = nullptr;
    size_t m_length = 0;
    unsigned char* m_data = nullptr;
};

// The source block: columns first..last of rows top..bottom relative to the region, packed.
template <typename T>
struct ExactSource {
    // Members are initialised in declaration order, so columns is set before block uses it, and
    // block exists before pixels takes its data.
    ExactSource(int32_t first, int32_t last, int32_t top, int32_t bottom, bool flushEnd,
                std::mt19937& random)
        : first(first),
          top(top),
          columns(last - first + 1),
          block(sizeof(T) * static_cast<size_t>(columns) * (bottom - top + 1), flushEnd),
          pixels(reinterpret_cast<T*>(block.data())) {
        // Every packed pixel gets a random value, so the reference sees the same bytes the filter
        // reads.
        for (int32_t i = 0; i < columns * (bottom - top + 1); ++i) {
            pixels[i] = static_cast<T>(random());
        }
    }
    // Points at region pixel (0, 0), which may lie outside the block. For first = -2 and top = 0,
    // this is pixels + 2.
    const T* roi() const { return pixels - first - ptrdiff_t{top} * columns; }
    // Packed rows: the step is exactly the block's row width in bytes.
    int32_t step() const { return columns * static_cast<int32_t>(sizeof(T)); }
    // x and y are relative to the region, so negative coordinates reach into the block's leading
    // columns or rows.
    T at(int32_t x, int32_t y) const { return roi()[ptrdiff_t{y} * columns + x]; }

    int32_t first;
    int32_t top;
    int32_t columns;
    GuardedBlock block;
    T* pixels;
};

TEST(ReadExtent, LinearFiltersReadTheirTapsOnly) {
    struct Case {
        std::vector<int32_t> kernel;
        int32_t anchor;
        ImgSize size;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, 2, {1, 1}},
        {{1, 1, 1, 1, 1}, 2, {37, 3}},
        {{1, 2, 3}, -2, {17, 2}},
        {{4, -1}, 5, {9, 4}},
        {{3}, 0, {40, 1}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {21, 2}},
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        const auto k = static_cast<int32_t>(c.kernel.size());
        // The divisor 3 is the same one passed to the filter as its last argument.
        const std::vector<float> weights = ReferenceFloatKernel(c.kernel, 3);
        // Output x reads x + anchor - j for j from 0 to k - 1, so the taps span offsets low to
        // anchor. For kernel {4, -1} with anchor 5 and width 9, the block holds columns 4 to 13.
        // The anchor may lie outside the kernel.
        const int32_t low = c.anchor - k + 1;
        for (const PrimitiveTable* build : kBuilds) {
            for (const auto& [alongRow, flushEnd] :
                 {std::pair{true, true}, std::pair{true, false}, std::pair{false, true},
                  std::pair{false, false}}) {
                // The row filter gets exactly its tap columns over the region's rows, and the
                // column filter exactly its tap rows over the region's columns.
                const ExactSource<int16_t> src =
                    alongRow ? ExactSource<int16_t>(low, c.size.width - 1 + c.anchor, 0,
                                                    c.size.height - 1, flushEnd, random)
                             : ExactSource<int16_t>(0, c.size.width - 1, low,
                                                    c.size.height - 1 + c.anchor, flushEnd, random);
                std::vector<int16_t> dst(static_cast<size_t>(c.size.width) * c.size.height);
                const auto filter = alongRow ? build->filterRow16 : build->filterColumn16;
                // The destination step is 2 * width bytes, a packed int16 row.
                ASSERT_EQ(filter(src.roi(), src.step(), dst.data(), 2 * c.size.width, c.size,
                                 c.kernel.data(), k, c.anchor, 3),
                          ImgOk);
                for (int32_t y = 0; y < c.size.height; ++y) {
                    for (int32_t x = 0; x < c.size.width; ++x) {
                        // The reference reads the same taps as the filter, through src.at, from
                        // the same block.
                        const int16_t expected = ReferenceConvolve(weights, [&](int32_t j) {
                            return alongRow ? src.at(x + c.anchor - j, y)
                                            : src.at(x, y + c.anchor - j);
                        });
                        ASSERT_EQ(dst[static_cast<size_t>(y) * c.size.width + x], expected);
                    }
                }
            }
        }
    }
}

// Only the status is checked here: a read outside the radius-r neighbourhood would fault on a
// guard page.
TEST(ReadExtent, DerivativeFiltersReadTheirNeighbourhoodOnly) {
    std::mt19937 random(6);
    // Sizes range from a single pixel up to a row wider than one vector.
    for (const ImgSize size : {ImgSize{1, 1}, ImgSize{2, 3}, ImgSize{33, 5}}) {
        for (const int32_t mask : {ImgMask3x3, ImgMask5x5}) {
            // The 3x3 mask reads one pixel around the region and the 5x5 mask two.
            const int32_t r = mask == ImgMask3x3 ? 1 : 2;
            for (const bool flushEnd : {true, false}) {
                const ExactSource<uint8_t> src(-r, size.width - 1 + r, -r, size.height - 1 + r,
                                               flushEnd, random);
                for (const PrimitiveTable* build : kBuilds) {
                    for (const auto sobel : {build->sobelX8To16, build->sobelY8To16}) {
                        std::vector<int16_t> dst(static_cast<size_t>(size.width) * size.height);
                        ASSERT_EQ(
                            sobel(src.roi(), src.step(), dst.data(), 2 * size.width, size, mask),
                            ImgOk);
                    }
                }
            }
        }
    }
}

}  // namespace
