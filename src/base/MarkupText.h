#pragma once
// The readable text of a piece of markup (release notes written in HTML):
// tags dropped, block ends turned into line breaks, list items bulleted,
// character references decoded, blanks collapsed. The result is plain text,
// meant to be shown as such.
#include <string>
#include <string_view>

namespace kelvara {

std::string plainTextOfMarkup(std::string_view markup);

}  // namespace kelvara
