/*
 * Validates UTF-8 one sequence at a time: the lead byte fixes the length and the allowed range of
 * the second byte, and any later bytes must be continuations. validUtf8Prefix stops at the first
 * sequence that fails. appendUtf8 encodes with shifts and masks. utf8CharactersPrefix counts
 * characters by lead bytes and does not check that they are well formed.
 */
#include "base/Utf8.h"

namespace kelvara {

namespace {

// The length of the well-formed sequence at the start of s, or 0.
std::size_t sequenceLength(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    // Every byte below 0x80, NUL included, is a valid one-byte sequence.
    if (lead < 0x80) return 1;
    std::size_t length;
    // The second byte's range excludes overlong forms, surrogates and what
    // lies above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0x80 to 0xBF are
    // continuations, so all of these reach the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        // Example: 0xED followed by 0xA0 to 0xBF would encode U+D800 to U+DFFF, the surrogates.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // Example: 0xF4 followed by 0x90 would begin U+110000.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is checked before any later byte is read, so a sequence cut off by the end of s is
    // refused, not read past.
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::size_t validUtf8Prefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = sequenceLength(text.substr(i));
        if (n == 0) break;
        i += n;
    }
    return i;
}

bool isValidUtf8(std::string_view text) { return validUtf8Prefix(text) == text.size(); }

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
        return;
    }
    const int continuations = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    // Example: U+00E9 needs one continuation, so the lead is 0xC0 | 0xE9 >> 6 = 0xC3 and the next
    // byte 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(kLead[continuations] | codePoint >> (6 * continuations));
    for (int k = continuations - 1; k >= 0; --k) out += static_cast<char>(0x80 | (codePoint >> (6 * k) & 0x3F));
}

std::size_t utf8CharactersPrefix(std::string_view text, std::size_t characters) {
    constexpr std::size_t kMaxCharacterBytes = 4;
    std::size_t counted = 0;
    std::size_t run = kMaxCharacterBytes;  // the first byte starts one, whatever it is
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continues = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        // Example: for the byte 'a' followed by 0xC3 0xA9, with characters 1, 'a' is counted
        // first. 0xC3 then starts a second character, so 1 is returned.
        if (!continues || run == kMaxCharacterBytes) {
            if (counted == characters) return i;
            ++counted;
            run = 0;
        }
        ++run;
    }
    return text.size();
}

}  // namespace kelvara
