#pragma once

// Joint and model names are stored as bytes of the Windows-1252 code page; the viewer and the
// command-line tool's JSON work in UTF-8. The five bytes that Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) map to the C1
// control characters of the same value, as Windows itself maps them, so every byte round-trips.

#include <string>
#include <string_view>

namespace kalivor {

std::string CodePageToUtf8(std::string_view Bytes);

// True when Text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view Text);

// False when Utf8 is not valid UTF-8 or holds a character that Windows-1252 cannot store;
// Bytes is then left unchanged.
bool Utf8ToCodePage(std::string_view Utf8, std::string& Bytes);

}  // namespace kalivor
