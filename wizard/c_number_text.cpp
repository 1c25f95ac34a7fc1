#include "wizard/c_number_text.h"

#include <locale.h>

#include <algorithm>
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

// White space and digits as the "C" locale classifies them.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Drops the zeros that end the digits after a point, keeping the point itself.
std::string_view WithoutTrailingZeros(std::string_view number) {
    if (number.find('.') == std::string_view::npos) {
        return number;
    }
    return number.substr(0, number.find_last_not_of('0') + 1);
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

double ParseDouble(const char* text, const char** end) {
    char* after = nullptr;
    const double value = strtod_l(text, &after, CLocale());
    if (end != nullptr) {
        *end = after;
    }
    return value;
}

std::optional<double> ParseWholeDouble(const std::string& text) {
    const char* end = nullptr;
    const double value = ParseDouble(text.c_str(), &end);
    if (end == text.c_str() || end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool TruncateDecimal(std::string_view text, int shift, int64_t& value) {
    // Far beyond any exponent that leaves a result of fewer than 18 digits, and far from
    // overflowing when the fraction's length is added.
    constexpr int64_t kExponentCap = int64_t{1} << 40;
    constexpr int64_t kMaxWholeDigits = 17;

    size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at++] == '-';
    }
    // The digits without the point, and the power of ten of the last one.
    std::string digits;
    int64_t exponent = shift;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        digits += text[at];
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && IsDigit(text[at]); ++at) {
            digits += text[at];
            --exponent;
        }
    }
    if (digits.empty()) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negativeExponent = text[at++] == '-';
        }
        if (at == text.size() || !IsDigit(text[at])) {
            return false;
        }
        int64_t written = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            written = std::min(written * 10 + (text[at] - '0'), kExponentCap);
        }
        exponent += negativeExponent ? -written : written;
    }
    if (at != text.size()) {
        return false;
    }

    const size_t first = digits.find_first_not_of('0');
    const int64_t significant =
        first == std::string::npos ? 0 : static_cast<int64_t>(digits.size() - first);
    const int64_t whole = significant + exponent;
    if (significant == 0 || whole <= 0) {
        value = 0;
        return true;
    }
    if (whole > kMaxWholeDigits) {
        return false;
    }
    int64_t result = 0;
    for (int64_t i = 0; i < whole; ++i) {
        result = result * 10 + (i < significant ? digits[first + static_cast<size_t>(i)] - '0' : 0);
    }
    value = negative ? -result : result;
    return true;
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

void AppendSignificant5(std::string& out, double value) {
    char buffer[32];
    if (value == 0) {
        out += "0.";
        return;
    }
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 4).ptr;
    const std::string_view scientific(buffer, static_cast<size_t>(end - buffer));
    const size_t e = scientific.find('e');
    if (e == std::string_view::npos) {  // infinity or NaN
        out += scientific;
        return;
    }
    // The exponent of the value rounded to five digits chooses the notation: 99999.7 is
    // written 1.e+05, as it would read in fixed notation with six digits.
    int exponent = 0;
    std::from_chars(buffer + e + 2, end, exponent);
    if (scientific[e + 1] == '-') {
        exponent = -exponent;
    }
    if (exponent < -1 || exponent >= 5) {
        out += WithoutTrailingZeros(scientific.substr(0, e));
        out += scientific.substr(e);
        return;
    }
    // Rounding at the same decimal place gives the same five digits.
    end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4 - exponent)
            .ptr;
    const std::string_view fixed(buffer, static_cast<size_t>(end - buffer));
    out += WithoutTrailingZeros(fixed);
    if (fixed.find('.') == std::string_view::npos) {
        out += '.';
    }
}
