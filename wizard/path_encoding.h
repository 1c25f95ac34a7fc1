// File names at the library boundary: wide paths are Unicode, file names are UTF-8 bytes.
#pragma once

#include <wchar.h>
#include <string>

// Fails on a null path and on a value that is no Unicode scalar (a surrogate or above
// U+10FFFF), rather than open a file of another name.
bool WideToUtf8(const wchar_t* path, std::string& utf8);

// Converts a multibyte path in the encoding of the calling thread's locale (LC_CTYPE), read as
// UTF-8 while that is the ASCII-only "C" locale; fails on a null path or on bytes that are
// invalid in that encoding.
bool LocaleToWide(const char* path, std::wstring& wide);
