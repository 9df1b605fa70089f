#pragma once
#include <string_view>

namespace kelvara {

// Whether text is made of whole UTF-8 sequences (lead and continuation bytes
// in their places; nothing beyond that is checked).
bool isValidUtf8(std::string_view text);

}  // namespace kelvara
