/*
 * Checks the text-and-number helpers by comparing their output with expected strings, values and
 * consumed lengths. Fixed six-decimal output is compared with snprintf's "%f" over chosen and
 * random doubles. The parsing cases pin down several rules: 32-bit saturation, where a parsed
 * number stops, whole-text acceptance, and fixed-point truncation with its refusals. The last
 * cases check five-significant-digit output.
 */
#include "wizard/c_number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

// The test process runs in the "C" locale, where printf's "%f" is the reference.
TEST(NumberText, FixedSixMatchesPrintf) {
    // These cover rounding at the sixth decimal, negative zero, signed infinities, and DBL_MAX,
    // whose "%f" text runs to hundreds of characters.
    std::vector<double> values = {0.0,      -0.0,      6.5,     0.0000005,     0.0000015,
                                  -1e-7,    1e20,      DBL_MAX, -DBL_MAX,      DBL_MIN,
                                  HUGE_VAL, -HUGE_VAL, 2.5e-7,  123456.7890125};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        uint64_t bits = random();
        double value;
        // Reuses 64 random bits as a double, so any exponent can turn up; the next line drops NaN,
        // infinities and magnitudes of 1e30 or more.
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && std::fabs(value) < 1e30) {
            values.push_back(value);
        }
        // A signed integer below 5e7 in magnitude, scaled by 2^-30 to 2^9, gives exact binary
        // fractions whose decimals run past six places.
        values.push_back(std::ldexp(double(random() % 100000000) - 5e7, int(random() % 40) - 30));
    }
    for (double value : values) {
        // -DBL_MAX needs a sign, 309 digits, a point, six decimals and a terminator, 318 bytes in
        // all, so 400 is enough.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", value);
        std::string text;
        AppendFixed6(text, value);
        EXPECT_EQ(text, expected) << value;
    }
}

TEST(NumberText, IntegersFormatAsPrintf) {
    std::string text;
    AppendDecimal(text, int32_t{-32768});
    text += ' ';
    AppendDecimal(text, std::numeric_limits<uint32_t>::max());
    text += ' ';
    AppendDecimal(text, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(text, "-32768 4294967295 -2147483648");
}

// Out-of-range text clamps instead of wrapping; -2147483647 - 1 is INT32_MIN written without an
// overflowing literal.
TEST(NumberText, LongSaturatesAtThe32BitLimits) {
    EXPECT_EQ(ParseLong32("2147483647"), 2147483647);
    EXPECT_EQ(ParseLong32("2147483648"), 2147483647);
    EXPECT_EQ(ParseLong32("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(ParseLong32("-2147483649"), -2147483647 - 1);
    EXPECT_EQ(ParseLong32("999999999999999999999999999"), 2147483647);
    EXPECT_EQ(ParseLong32(""), 0);
}

// end marks the first unused character: a leading space counts, a bare "1e" stops after the 1, and
// text with no number leaves end at its start.
TEST(NumberText, DoubleEndsWhereTheNumberEnds) {
    const struct {
        const char* text;
        double value;
        size_t length;  // characters the number takes
    } cases[] = {
        {" 1.5", 1.5, 4}, {"2,5", 2, 1},          {"1.5 ", 1.5, 3},     {"abc", 0, 0},
        {"", 0, 0},       {"-8", -8, 2},          {".", 0, 0},          {"1e", 1, 1},
        {"0x10", 16, 4},  {"1e999", HUGE_VAL, 5}, {"inf", HUGE_VAL, 3},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ParseDouble(c.text, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.length) << c.text;
    }
    EXPECT_TRUE(std::isnan(ParseDouble("nan")));
}

// A case passes only when the number reaches the string's true end, so the embedded NUL, which
// std::string keeps, makes the text fail.
TEST(NumberText, AWholeNumberFillsTheTextAfterAnyLeadingWhiteSpace) {
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {" 1.5", 1.5},         {"-8", -8},
        {"5.e-02", 0.05},      {"1.5 ", std::nullopt},
        {"2,5", std::nullopt}, {"", std::nullopt},
        {" ", std::nullopt},   {std::string("1\0", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWholeDouble(c.text), c.value) << c.text;
    }
}

// Scaling by 10^2 works on the written digits, not on a double: "0.29" gives 29, not 28, and
// truncation goes toward zero ("-0.019" gives -1).
TEST(NumberText, DecimalTruncatesOnTheDigitsAsWritten) {
    const std::pair<const char*, int64_t> cases[] = {
        {"0.29", 29},
        {"12.345", 1234},
        {"-0.019", -1},
        {" 1.5", 150},
        {"+3", 300},
        {"1.", 100},
        {".5", 50},
        {"2.5e1", 2500},
        {"1E-2", 1},
        {"-0", 0},
        {"0.005", 0},
        {"00012.3", 1230},
        {"327.679", 32767},
        {"-327.689", -32768},
        {"0.28999999999999999999", 28},
        {"1e-999999999999", 0},
        {"99999999999999.9", 9999999999999990},
    };
    for (const auto& [text, expected] : cases) {
        int64_t value = -12345;
        EXPECT_TRUE(TruncateDecimal(text, 2, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // The refusals include "1000000000000000", scaled 1e17, while the accepted 9999999999999990
    // shows where the range reaches.
    for (const char* refused : {"", " ", ".", "1,5", "1.5 ", "abc", "1e", "1e+", "0x10", "inf",
                                "nan", "--1", "1e999999999999999999", "1000000000000000"}) {
        int64_t value = 0;
        EXPECT_FALSE(TruncateDecimal(refused, 2, value)) << refused;
    }
}

TEST(NumberText, FiveSignificantDigitsKeepThePoint) {
    const std::pair<double, const char*> cases[] = {
        {0, "0."},
        {8, "8."},
        {6.5, "6.5"},
        {-8, "-8."},
        {0.1, "0.1"},
        {0.12345, "0.12345"},
        {0.099999, "9.9999e-02"},
        {0.0999999, "0.1"},
        {12345.6, "12346."},
        {99999.4, "99999."},
        {99999.5, "1.e+05"},
        {123456, "1.2346e+05"},
        {1e-300, "1.e-300"},
        {4.65, "4.65"},
        {1234567.125, "1.2346e+06"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& [value, expected] : cases) {
        std::string text;
        AppendSignificant5(text, value);
        EXPECT_EQ(text, expected) << value;
    }
}

}  // namespace
