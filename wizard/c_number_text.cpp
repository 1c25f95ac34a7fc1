#include "wizard/c_number_text.h"

#include <locale.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// A locale object of our own: switching the process or thread locale would disturb the host.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (locale == locale_t{}) {
        throw std::bad_alloc();
    }
    return locale;
}

}  // namespace

int32_t ParseLong32(const char* text) {
    // long is 64-bit here: saturate to the 32-bit range that the files were written for.
    const long value = strtol_l(text, nullptr, 10, CLocale());
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

double ParseDouble(const char* text) {
    return strtod_l(text, nullptr, CLocale());
}

// Integer formatting in printf knows no locale (without the grouping flag). std::to_chars would
// do as well but exports a symbol of its digit table from the library.
void AppendDecimal(std::string& out, int32_t value) {
    char buffer[16];
    out.append(buffer, std::snprintf(buffer, sizeof buffer, "%d", value));
}

void AppendDecimal(std::string& out, uint32_t value) {
    char buffer[16];
    out.append(buffer, std::snprintf(buffer, sizeof buffer, "%u", value));
}

void AppendFixed6(std::string& out, double value) {
    // to_chars with a precision formats exactly as printf in the "C" locale. Room for the
    // largest double: a sign, 309 digits, the point and six decimals.
    char buffer[320];
    out.append(
        buffer,
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr);
}
