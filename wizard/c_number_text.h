// Number text in the "C" locale, whatever locale the host process has set: affixment files
// must read and write the same digits on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decimal integer as the C library's strtol reads it with a 32-bit long: leading white space,
// an optional sign, digits up to the first other character (0 when there are none), and
// 2147483647 or -2147483648 when out of range.
int32_t ParseLong32(const char* text);

// Floating-point text as the C library's strtod reads it in the "C" locale (point as
// separator, overflow to +-HUGE_VAL); 0 when the text starts with no number. When end is given
// it receives the position after the number, or text itself when there is none.
double ParseDouble(const char* text, const char** end = nullptr);

// The number that fills the whole text as ParseDouble reads it: white space may lead, nothing
// may follow. Empty for any other text, so that "8,5" is never taken for 8.
std::optional<double> ParseWholeDouble(const std::string& text);

// The decimal number that fills the whole text (leading white space, an optional sign, digits
// with an optional point, an optional exponent) times 10^shift, truncated toward zero on its
// digits as written, so that no binary rounding takes it across a whole number: "0.29" shifted
// by 2 gives 29. False for any other text, hexadecimal, infinity and NaN included, and for a
// result of 18 digits or more.
bool TruncateDecimal(std::string_view text, int shift, int64_t& value);

// Appends a value as printf's "%d", "%u" and "%f" (six decimals) write it in the "C" locale.
void AppendDecimal(std::string& out, int32_t value);
void AppendDecimal(std::string& out, uint32_t value);
void AppendFixed6(std::string& out, double value);
// Appends a value with 5 significant digits: fixed notation for magnitudes from 0.1 up to below
// 100000, else d.dddde+XX; trailing zeros dropped but the point kept ("0.", "8.", "6.5",
// "1.2346e+05"); infinity and NaN as "inf", "-inf" and "nan".
void AppendSignificant5(std::string& out, double value);
