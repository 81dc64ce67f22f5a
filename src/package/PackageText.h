#pragma once

// Text conversions of the package reader. Malformed sequences become U+FFFD: a name is shown,
// never trusted.

#include <cstddef>
#include <string>
#include <string_view>

namespace package {

// UTF-8 text as UTF-16LE bytes.
std::string Utf8ToUtf16Le(std::string_view text);
// UTF-16LE bytes (an odd last byte is dropped) as UTF-8.
std::string Utf16LeToUtf8(std::string_view bytes);
// UTF-8 as UTF-8, every malformed sequence replaced.
std::string CleanUtf8(std::string_view text);
// Compares without case in ASCII letters; other characters compare as they are.
bool EqualNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);

}  // namespace package
