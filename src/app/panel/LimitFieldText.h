#pragma once
// The text rules of the panel's limit field: what typing leaves in the field
// and what a committed text reads as.
#include <cstdint>
#include <optional>
#include <string>

namespace kelvara::app {

class LimitFieldText {
public:
    static constexpr std::size_t kMaxDigits = 3;

    // Keeps the decimal digits of the UTF-8 text, at most the first three.
    // Digits of any script (full-width "８", Arabic-Indic "٨", ...) become
    // their ASCII digit, so the field always shows a number it can commit;
    // number characters that are not decimal digits ("½", "²") are dropped.
    static std::string filter(const std::string& text);

    // The text, trimmed of white space and line breaks, as a decimal integer
    // in ASCII digits with an optional leading sign; none when empty or
    // unreadable. Saturates instead of overflowing.
    static std::optional<std::int64_t> parse(const std::string& text);
};

}  // namespace kelvara::app
