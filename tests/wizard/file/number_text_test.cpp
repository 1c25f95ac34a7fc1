#include "wizard/c_number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The test process runs in the "C" locale, where printf's "%f" is the reference.
TEST(NumberText, FixedSixMatchesPrintf) {
    std::vector<double> values = {0.0,      -0.0,      6.5,     0.0000005,     0.0000015,
                                  -1e-7,    1e20,      DBL_MAX, -DBL_MAX,      DBL_MIN,
                                  HUGE_VAL, -HUGE_VAL, 2.5e-7,  123456.7890125};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && std::fabs(value) < 1e30) {
            values.push_back(value);
        }
        values.push_back(std::ldexp(double(random() % 100000000) - 5e7, int(random() % 40) - 30));
    }
    for (double value : values) {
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

TEST(NumberText, LongSaturatesAtThe32BitLimits) {
    EXPECT_EQ(ParseLong32("2147483647"), 2147483647);
    EXPECT_EQ(ParseLong32("2147483648"), 2147483647);
    EXPECT_EQ(ParseLong32("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(ParseLong32("-2147483649"), -2147483647 - 1);
    EXPECT_EQ(ParseLong32("999999999999999999999999999"), 2147483647);
    EXPECT_EQ(ParseLong32(""), 0);
}

}  // namespace
