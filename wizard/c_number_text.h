// Number text in the "C" locale, whatever locale the host process has set: affixment files
// must read and write the same digits on every machine.
#pragma once

#include <cstdint>
#include <string>

// Decimal integer as the C library's strtol reads it with a 32-bit long: leading white space,
// an optional sign, digits up to the first other character (0 when there are none), and
// 2147483647 or -2147483648 when out of range.
int32_t ParseLong32(const char* text);

// Floating-point text as the C library's strtod reads it in the "C" locale (point as
// separator, overflow to +-HUGE_VAL); 0 when the text starts with no number.
double ParseDouble(const char* text);

// Appends a value as printf's "%d", "%u" and "%f" (six decimals) write it in the "C" locale.
void AppendDecimal(std::string& out, int32_t value);
void AppendDecimal(std::string& out, uint32_t value);
void AppendFixed6(std::string& out, double value);
