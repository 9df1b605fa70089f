/*
 * Converts the text of plist XML elements into property values, either kept or dropped with the
 * kind of damage. Each parser accepts exactly one text form. integer and real take an optional
 * sign, with XML whitespace allowed around the text. date takes one fixed UTC form, and data takes
 * padded base64 with whitespace anywhere. invalidValue marks text outside the form. notKeptExactly
 * marks well-formed text whose value cannot be held, such as an out-of-range integer or a date
 * that dateFromPlistSeconds rejects.
 */
#include "platform/sim/XmlElementValue.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/sim/PlistDate.h"

namespace kelvara::platform::sim {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmedXmlSpace(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (isDigit(c)) return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

XmlElementValue XmlElementValue::kept(PropertyValue value) { return {std::move(value), EntryDamage::none}; }

XmlElementValue XmlElementValue::dropped(EntryDamage damage) { return {std::nullopt, damage}; }

// Decimal only: C's base 0 would take "090" for octal.
XmlElementValue XmlElementValue::integer(std::string_view text) {
    text = trimmedXmlSpace(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return dropped(EntryDamage::invalidValue);
    // 2^63 is the one magnitude that is allowed, and only for a negative number.
    constexpr std::uint64_t kLargestMagnitude = std::uint64_t{1} << 63;  // of INT64_MIN
    std::uint64_t magnitude = 0;
    bool beyond = false;
    for (char c : text) {
        if (!isDigit(c)) return dropped(EntryDamage::invalidValue);
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Once the value is over the limit, scanning goes on without accumulating, so a later
        // non-digit still reports invalidValue instead of notKeptExactly.
        if (beyond || magnitude > (kLargestMagnitude - digit) / 10) {
            beyond = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // "9223372036854775808" is refused, while the same digits after '-' give INT64_MIN.
    if (beyond || magnitude > kLargestMagnitude - (negative ? 0 : 1)) return dropped(EntryDamage::notKeptExactly);
    // Negation is done in unsigned arithmetic, so 2^63 wraps to the bit pattern of INT64_MIN
    // without a signed overflow.
    return kept(PropertyValue::integer(negative ? static_cast<std::int64_t>(0 - magnitude)
                                                : static_cast<std::int64_t>(magnitude)));
}

// A decimal no double holds, too large or too small, is refused rather than
// made infinite or zero.
XmlElementValue XmlElementValue::real(std::string_view text) {
    text = trimmedXmlSpace(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const double sign = negative ? -1.0 : 1.0;
    // The sign is stripped first, so "-NaN" and "-Infinity" also match, in any letter case.
    if (equalsIgnoringAsciiCase(text, "nan")) {
        return kept(PropertyValue::real(sign * std::numeric_limits<double>::quiet_NaN()));
    }
    if (equalsIgnoringAsciiCase(text, "inf") || equalsIgnoringAsciiCase(text, "infinity")) {
        return kept(PropertyValue::real(sign * std::numeric_limits<double>::infinity()));
    }
    // from_chars takes more forms than the decimal one (and a prefix of a
    // text); the form is checked here first.
    std::size_t at = 0;
    const auto skipDigits = [&] {
        const std::size_t from = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        return at - from;
    };
    std::size_t digits = skipDigits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits();
    }
    // There must be at least one digit before or after the point: "5." and ".5" pass, but "." does
    // not.
    if (digits == 0) return dropped(EntryDamage::invalidValue);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        // An exponent marker needs digits: "1e" and "1e+" are refused.
        if (skipDigits() == 0) return dropped(EntryDamage::invalidValue);
    }
    if (at != text.size()) return dropped(EntryDamage::invalidValue);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The sign was removed earlier, so from_chars sees only the checked form. A value outside the
    // range of double reports an error here and is refused.
    if (error != std::errc() || end != text.data() + text.size()) return dropped(EntryDamage::invalidValue);
    return kept(PropertyValue::real(sign * value));
}

// Exactly as Apple's tools write a date: another form (an offset, a
// fraction of a second) would be read as another time.
XmlElementValue XmlElementValue::date(std::string_view text) {
    text = trimmedXmlSpace(text);
    constexpr std::string_view kForm = "####-##-##T##:##:##Z";
    if (text.size() != kForm.size()) return dropped(EntryDamage::invalidValue);
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        // Each '#' needs a digit and every other position the same character, so "2024-1-05T..."
        // or a trailing offset fails.
        if (kForm[i] == '#' ? !isDigit(text[i]) : text[i] != kForm[i]) return dropped(EntryDamage::invalidValue);
    }
    const auto number = [text](std::size_t at, std::size_t width) {
        unsigned n = 0;
        for (std::size_t i = at; i < at + width; ++i) n = n * 10 + static_cast<unsigned>(text[i] - '0');
        return n;
    };
    using namespace std::chrono;
    const year_month_day calendarDay{year{static_cast<int>(number(0, 4))}, month{number(5, 2)}, day{number(8, 2)}};
    const unsigned hour = number(11, 2);
    const unsigned minute = number(14, 2);
    const unsigned second = number(17, 2);
    // calendarDay.ok() rejects days that do not exist, such as February 30.
    if (!calendarDay.ok() || hour > 23 || minute > 59 || second > 59) return dropped(EntryDamage::invalidValue);
    // Days are counted from 2001-01-01, the plist epoch: "2001-01-02T01:00:00Z" gives 1 day and
    // 90000 seconds.
    const auto days = (sys_days{calendarDay} - sys_days{year{2001} / January / 1}).count();
    const double seconds = static_cast<double>(days) * 86400 + hour * 3600 + minute * 60 + second;
    const auto date = dateFromPlistSeconds(seconds);
    if (!date) return dropped(EntryDamage::notKeptExactly);
    return kept(PropertyValue::date(*date));
}

// Base64 as plistlib and Apple's tools write it, broken into lines and
// indented; bits left over past the last byte are not looked at.
XmlElementValue XmlElementValue::data(std::string_view text) {
    PropertyData bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::size_t symbols = 0;
    int padding = 0;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        if (isXmlSpace(c)) continue;
        ++symbols;
        if (c == '=') {
            // At most two '=' are allowed.
            if (++padding > 2) return dropped(EntryDamage::invalidValue);
            continue;
        }
        const int digit = base64Digit(c);
        // Any base64 digit after the padding has begun is refused.
        if (padding > 0 || digit < 0) return dropped(EntryDamage::invalidValue);
        bits = bits << 6 | static_cast<std::uint32_t>(digit);
        held += 6;
        // Each time eight bits are held, the top byte is emitted and only the remainder is kept,
        // so held stays below 14.
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
            bits &= (1u << held) - 1;
        }
    }
    // The count skips whitespace but includes '=', so the text must come in whole groups of four:
    // "TWE=" passes, but "TWE" does not.
    if (symbols % 4 != 0) return dropped(EntryDamage::invalidValue);
    return kept(PropertyValue::data(std::move(bytes)));
}

}  // namespace kelvara::platform::sim
