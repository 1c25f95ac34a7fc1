#include "engine/phase_a/column_bit_rows.h"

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
