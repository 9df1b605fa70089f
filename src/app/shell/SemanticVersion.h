#pragma once
// A release version as three numbers, compared numerically, never as text.
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvara::app {

struct SemanticVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    // Up to three dot-separated numbers after one optional leading "v" or
    // "V"; the first piece that is not wholly a number ends the version
    // ("1.2.3-beta" is 1.2.0). None when no number leads the text.
    static std::optional<SemanticVersion> parse(std::string_view text);
    // What does not parse counts as 0.0.0.
    static SemanticVersion parseOrZero(std::string_view text) { return parse(text).value_or(SemanticVersion{}); }

    auto operator<=>(const SemanticVersion&) const = default;
};

}  // namespace kelvara::app
