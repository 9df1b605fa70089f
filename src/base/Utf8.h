#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

// Whether text is well-formed UTF-8: no overlong form, no surrogate, nothing
// above U+10FFFF. Encoders that take such bytes for characters (libplist's
// binary writer turns "\xC0\x80" into a NUL) would change the text.
bool isValidUtf8(std::string_view text);

// Appends a Unicode scalar value (not a surrogate, at most U+10FFFF) as
// UTF-8.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// How many leading bytes of text are well-formed UTF-8.
std::size_t validUtf8Prefix(std::string_view text);

// How many leading bytes hold text's first `characters` characters (all of
// it when it has fewer), never part of one. A run of continuation bytes
// longer than a character counts once per four bytes.
std::size_t utf8CharactersPrefix(std::string_view text, std::size_t characters);

}  // namespace kelvara
