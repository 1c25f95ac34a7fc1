// Test images: a region of interest inside a larger buffer whose margin the filters may read and
// whose bytes outside the region must never be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/primitives/image_primitives.h"

template <typename T>
class TestImage {
public:
    // step in bytes (at least the region's row length); margin in pixels on every side.
    TestImage(ImgSize size, int32_t step, int32_t margin = 2)
        : m_size(size),
          m_step(step),
          m_margin(margin),
          m_origin(static_cast<size_t>(margin) * step + sizeof(T) * margin),
          m_bytes(static_cast<size_t>(size.height + 2 * margin) * step +
                  sizeof(T) * (size.width + 2 * margin)) {}

    // A packed image whose step is the row length plus extra bytes.
    static TestImage Packed(ImgSize size, int32_t margin = 2, int32_t extraBytes = 0) {
        return TestImage(
            size, static_cast<int32_t>(sizeof(T)) * (size.width + 2 * margin) + extraBytes, margin);
    }

    ImgSize size() const { return m_size; }
    int32_t step() const { return m_step; }
    T* roi() { return reinterpret_cast<T*>(m_bytes.data() + m_origin); }
    const T* roi() const { return reinterpret_cast<const T*>(m_bytes.data() + m_origin); }

    // Pixel (x, y) relative to the region; the margin lies at negative and overlong coordinates.
    T get(int32_t x, int32_t y) const {
        T value;
        std::memcpy(&value, m_bytes.data() + Offset(x, y), sizeof(T));
        return value;
    }
    void set(int32_t x, int32_t y, T value) {
        std::memcpy(m_bytes.data() + Offset(x, y), &value, sizeof(T));
    }

    // Every byte of the buffer, margin and gaps included.
    void FillRandom(std::mt19937& random) {
        for (unsigned char& b : m_bytes) {
            b = static_cast<unsigned char>(random());
        }
    }
    template <typename F>
    void FillWith(F pixelOf) {
        for (int32_t y = -m_margin; y < m_size.height + m_margin; ++y) {
            for (int32_t x = -m_margin; x < m_size.width + m_margin; ++x) {
                set(x, y, static_cast<T>(pixelOf(x, y)));
            }
        }
    }

    const std::vector<unsigned char>& bytes() const { return m_bytes; }

    // True when byte i of the buffer belongs to a pixel of the region.
    bool InRegion(size_t i) const {
        if (i < m_origin) {
            return false;
        }
        const size_t offset = i - m_origin;
        const size_t row = offset / static_cast<size_t>(m_step);
        const size_t column = offset % static_cast<size_t>(m_step);
        return row < static_cast<size_t>(m_size.height) &&
               column < sizeof(T) * static_cast<size_t>(m_size.width);
    }

private:
    ptrdiff_t Offset(int32_t x, int32_t y) const {
        return static_cast<ptrdiff_t>(m_origin) + static_cast<ptrdiff_t>(y) * m_step +
               static_cast<ptrdiff_t>(x) * static_cast<ptrdiff_t>(sizeof(T));
    }

    ImgSize m_size;
    int32_t m_step;
    int32_t m_margin;
    size_t m_origin;
    std::vector<unsigned char> m_bytes;
};

// Number of bytes outside the region of `after` that differ from `before`.
template <typename T>
size_t BytesChangedOutsideRegion(const TestImage<T>& before, const TestImage<T>& after) {
    size_t changed = 0;
    for (size_t i = 0; i < after.bytes().size(); ++i) {
        if (!after.InRegion(i) && after.bytes()[i] != before.bytes()[i]) {
            ++changed;
        }
    }
    return changed;
}
