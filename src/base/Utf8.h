#pragma once
#include <cstddef>
#include <string_view>

namespace kelvara {

// Whether text is well-formed UTF-8: no overlong form, no surrogate, nothing
// above U+10FFFF. Encoders that take such bytes for characters (libplist's
// binary writer turns "\xC0\x80" into a NUL) would change the text.
bool isValidUtf8(std::string_view text);

// How many leading bytes of text are well-formed UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

}  // namespace kelvara
