/*
 * Checks path conversion between wide, UTF-8 and locale text. Characters beyond 16 bits must
 * encode in full. Null input, surrogate code points and values above the Unicode maximum must
 * fail.
 */
#include "wizard/path_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathEncoding, WidePathsBecomeUtf8) {
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"/tmp/a.xml", "/tmp/a.xml"},
        {L"/tmp/\u00e9\u0436", "/tmp/\xC3\xA9\xD0\xB6"},
        {L"\u20ac\U0001F697", "\xE2\x82\xAC\xF0\x9F\x9A\x97"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        // Pre-filled with junk, so a success that appends or leaves the old text fails the
        // comparison.
        std::string utf8 = "junk";
        EXPECT_TRUE(WideToUtf8(c.wide.c_str(), utf8));
        EXPECT_EQ(utf8, c.utf8);
    }
}

TEST(PathEncoding, NonScalarValuesFail) {
    std::string utf8;
    EXPECT_FALSE(WideToUtf8(nullptr, utf8));
    for (wchar_t bad : {wchar_t(0xD800), wchar_t(0xDFFF), wchar_t(0x110000)}) {
        const wchar_t path[] = {L'a', bad, L'\0'};
        EXPECT_FALSE(WideToUtf8(path, utf8));
    }
}

// The test process keeps the ASCII-only "C" locale; its narrow paths are read as UTF-8.
TEST(PathEncoding, NarrowPathsInTheCLocaleAreUtf8) {
    std::wstring wide;
    ASSERT_TRUE(LocaleToWide("/tmp/\xC3\xA9\xD0\xB6.xml", wide));
    EXPECT_EQ(wide, L"/tmp/\u00e9\u0436.xml");
    EXPECT_FALSE(LocaleToWide("/tmp/\xC3", wide));
    EXPECT_FALSE(LocaleToWide(nullptr, wide));
}

}  // namespace
