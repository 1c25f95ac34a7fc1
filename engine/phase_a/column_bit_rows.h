// Rows of one bit per column, 64 columns to a word, for masks that are shifted, combined and
// scanned a whole word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int32_t kColumnsPerWord = 64;

// Each row is framed by a clear word on either side, so a word's neighbours can always be read.
class ColumnBitRows {
public:
    void Allocate(int32_t columns, int32_t rows);  // every bit clear
    void Release();
    int32_t Words() const { return m_words; }
    bool Empty() const { return m_bits.empty(); }
    uint64_t* Row(int32_t row) {
        return m_bits.data() + static_cast<size_t>(row) * (m_words + 2) + 1;
    }

private:
    int32_t m_words = 0;
    std::vector<uint64_t> m_bits;
};

// Bit x of the result is bit x + shift of the pair of words [word, next], shift in 1..63.
constexpr uint64_t ShiftTowardsStart(uint64_t word, uint64_t next, int32_t shift) {
    return (word >> shift) | (next << (kColumnsPerWord - shift));
}

// Bit x of the result is bit x - shift of the pair of words [previous, word], shift in 1..63.
constexpr uint64_t ShiftTowardsEnd(uint64_t previous, uint64_t word, int32_t shift) {
    return (word << shift) | (previous >> (kColumnsPerWord - shift));
}

// Sets the bits of columns first to last (inclusive); the others keep their value.
void SetColumns(uint64_t* row, int32_t first, int32_t last);

// Whether any of the bits of columns first to last (inclusive, first <= last) is set.
inline bool AnyColumnSet(const uint64_t* row, int32_t first, int32_t last) {
    const int32_t firstWord = first / kColumnsPerWord;
    const int32_t lastWord = last / kColumnsPerWord;
    const uint64_t fromFirst = ~uint64_t{0} << (first % kColumnsPerWord);
    const uint64_t toLast = ~uint64_t{0} >> (kColumnsPerWord - 1 - last % kColumnsPerWord);
    if (firstWord == lastWord) {
        return (row[firstWord] & fromFirst & toLast) != 0;
    }
    uint64_t any = (row[firstWord] & fromFirst) | (row[lastWord] & toLast);
    for (int32_t w = firstWord + 1; w < lastWord; ++w) {
        any |= row[w];
    }
    return any != 0;
}
