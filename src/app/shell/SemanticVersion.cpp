/*
 * Parses release text into a SemanticVersion: it trims blanks at both ends, drops one leading v or
 * V, then reads up to three dot-separated pieces with from_chars.
 */
#include "app/shell/SemanticVersion.h"

#include <charconv>
#include <vector>

namespace kelvara::app {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One leading '+' is dropped but a second is rejected: "+5" gives 5 and "++5" gives none.
// from_chars accepts a minus, so "-1" gives -1. Overflow or trailing text such as "3-beta" gives
// none.
std::optional<std::int64_t> versionNumber(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty() || piece.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);

    std::vector<std::int64_t> numbers;
    while (!text.empty() && numbers.size() < 3) {
        const auto dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        if (piece.empty()) continue;
        auto number = versionNumber(piece);
        if (!number) break;
        numbers.push_back(*number);
    }
    // Only a non-numeric first piece leads here, as in "beta" or an empty or all-blank text.
    if (numbers.empty()) return std::nullopt;
    SemanticVersion v;
    v.major = numbers[0];
    if (numbers.size() > 1) v.minor = numbers[1];
    if (numbers.size() > 2) v.patch = numbers[2];
    return v;
}

}  // namespace kelvara::app
