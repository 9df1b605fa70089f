/*
 * Implements the limit field's two text rules. filter walks the UTF-8 code points with decode and
 * keeps what digitValue accepts, as ASCII digits. parse reads committed text as a signed decimal
 * that saturates. Only parse looks at signs and white space; filter drops them like any other
 * non-digit.
 */
#include "app/panel/LimitFieldText.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kelvara::app {

namespace {

// The zero of every block of ten decimal digits (general category Nd) that a
// keyboard or an input method can plausibly produce.
constexpr std::array<char32_t, 41> kDigitZeros = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66,
    0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946,
    0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0,
    0xA9F0, 0xAA50, 0xABF0, 0xFF10, 0x104A0, 0x1D7CE, 0x1D7D8, 0x1D7E2,
};

// Scans the table in order, and a code point within ten above any listed zero returns its offset.
// After the table, a range twenty code points long is folded to 0–9 by the modulo, so its second
// ten repeat the first ten's values.
std::optional<int> digitValue(char32_t c) {
    for (char32_t zero : kDigitZeros) {
        if (c >= zero && c < zero + 10) return int(c - zero);
    }
    // The mathematical monospace and sans-serif bold digits follow on.
    if (c >= 0x1D7EC && c < 0x1D800) return int((c - 0x1D7EC) % 10);
    return std::nullopt;
}

// Decodes one UTF-8 sequence at i; a malformed byte decodes as U+FFFD and
// moves on by one.
char32_t decode(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence that runs past the end of the string is treated as malformed too.
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return c;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string LimitFieldText::filter(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    // decode always advances i, so the loop ends. Once three digits are kept it stops, so "12345"
    // gives "123" and "a1b2" gives "12".
    while (i < text.size() && out.size() < kMaxDigits) {
        if (auto d = digitValue(decode(text, i))) out.push_back(char('0' + *d));
    }
    return out;
}

std::optional<std::int64_t> LimitFieldText::parse(const std::string& text) {
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    // The reverse search stops at begin, so an all-blank string gives begin == end.
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
    if (begin == end) return std::nullopt;
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end) return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (auto it = begin; it != end; ++it) {
        // Only ASCII digits count here: " -42 " reads as −42, while "4 2" and "12a" read as none.
        if (*it < '0' || *it > '9') return std::nullopt;
        const int d = *it - '0';
        // value > (kMax − d) / 10 holds exactly when value × 10 + d would pass the maximum. The
        // value then stays at kMax, and a minus sign makes it −kMax.
        value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
    }
    return negative ? -value : value;
}

}  // namespace kelvara::app
