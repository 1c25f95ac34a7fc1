#include "engine/phase_a/column_bit_rows.h"

#include <bit>

void ColumnBitRows::Allocate(int32_t columns, int32_t rows) {
    m_words = (columns + kColumnsPerWord - 1) / kColumnsPerWord;
    m_bits.assign(static_cast<size_t>(m_words + 2) * rows, 0);
}

// Swapping with an empty vector returns the memory; assigning {} would keep the capacity.
void ColumnBitRows::Release() {
    m_words = 0;
    std::vector<uint64_t>().swap(m_bits);
}

void SetColumns(uint64_t* row, int32_t first, int32_t last) {
    for (int32_t x = first; x <= last; ++x) {
        row[x / kColumnsPerWord] |= uint64_t{1} << (x % kColumnsPerWord);
    }
}

namespace {

// flip is all ones to look for a clear bit, zero for a set one.
int32_t NextColumn(const uint64_t* row, int32_t words, int32_t from, uint64_t flip) {
    int32_t w = from / kColumnsPerWord;
    if (w >= words) {
        return words * kColumnsPerWord;
    }
    uint64_t word = (row[w] ^ flip) & (~uint64_t{0} << (from % kColumnsPerWord));
    while (word == 0) {
        if (++w == words) {
            return words * kColumnsPerWord;
        }
        word = row[w] ^ flip;
    }
    return w * kColumnsPerWord + std::countr_zero(word);
}

}  // namespace

int32_t NextSetColumn(const uint64_t* row, int32_t words, int32_t from) {
    return NextColumn(row, words, from, 0);
}

int32_t NextClearColumn(const uint64_t* row, int32_t words, int32_t from) {
    return NextColumn(row, words, from, ~uint64_t{0});
}
