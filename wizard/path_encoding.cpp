/*
 * Converts file paths at the library boundary. Wide paths are written out as UTF-8 by hand, one
 * character at a time. Multibyte paths are read with mbsrtowcs under the calling thread's locale,
 * or under a UTF-8 locale when that thread is in the ASCII-only one.
 */
#include "wizard/path_encoding.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <cwchar>

namespace {

// The "C" locale knows only ASCII, yet a program that never sets its locale still holds
// UTF-8 file names: read its paths as UTF-8.
locale_t FallbackLocale() {
    // Any other codeset gets the empty locale_t, which tells LocaleToWide to keep the thread's own
    // locale.
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) {
        return locale_t{};
    }
    // The locale is made once and shared by every call. If newlocale fails, this holds the empty
    // locale_t and no switch happens.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return utf8;
}

}  // namespace

bool WideToUtf8(const wchar_t* path, std::string& utf8) {
    if (path == nullptr) {
        return false;
    }
    // A failure part-way leaves the characters converted so far in utf8; a null path leaves utf8
    // untouched.
    utf8.clear();
    for (; *path != L'\0'; ++path) {
        const auto c = static_cast<char32_t>(*path);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

bool LocaleToWide(const char* path, std::wstring& wide) {
    if (path == nullptr) {
        return false;
    }
    // Each byte yields at most one wide character.
    wide.assign(std::strlen(path) + 1, L'\0');
    const locale_t fallback = FallbackLocale();
    // The switch affects only this thread, and the previous locale is put back before the result
    // is checked, so a failure cannot leave the fallback in force.
    const locale_t previous = fallback != locale_t{} ? uselocale(fallback) : locale_t{};
    std::mbstate_t state{};
    const char* source = path;
    const size_t converted = std::mbsrtowcs(wide.data(), &source, wide.size(), &state);
    if (previous != locale_t{}) {
        uselocale(previous);
    }
    if (converted == static_cast<size_t>(-1)) {
        return false;
    }
    // The count excludes the terminating null, so resizing drops it and the zero padding after it.
    wide.resize(converted);
    return true;
}
