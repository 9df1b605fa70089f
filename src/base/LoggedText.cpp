/*
 * Bounds outside text for log lines, cutting only between whole UTF-8 characters.
 */
#include "base/LoggedText.h"

#include "base/Utf8.h"

namespace kelvara {

std::string loggedText(std::string_view text, std::size_t limit) {
    const std::size_t kept = utf8CharactersPrefix(text, limit);
    // kept counts bytes, so matching the size means nothing was cut.
    if (kept == text.size()) return std::string(text);
    return std::string(text.substr(0, kept)) + "…[cut, " + std::to_string(text.size()) + " bytes]";
}

}  // namespace kelvara
