// The values of an affixment file after "VERSION", in file order, and where each one lives
// in the scene and camera records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class AffixmentRecord { Scene, Camera };
enum class AffixmentValueKind { Int16, UInt32, Double };

struct AffixmentField {
    char name[24];
    AffixmentRecord record;
    size_t offset;  // byte offset of the field in its record
    AffixmentValueKind kind;
};

inline constexpr size_t kAffixmentFieldCount = 43;

const std::array<AffixmentField, kAffixmentFieldCount>& AffixmentFields();
