/*
 * Generates, parses and prints a 16-byte identifier. random() fills the bytes from a per-thread
 * 64-bit Mersenne Twister, eight bytes per draw, then sets the version and variant bits. parse and
 * text convert between the bytes and the 36-character hyphenated form, two hex digits per byte.
 */
#include "base/Uuid.h"

#include <random>

namespace kelvara {

namespace {

constexpr std::size_t kTextLength = 36;

bool isHyphenAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Uuid Uuid::random() {
    // Seeded once per thread from random_device, so threads share no generator state.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    Uuid uuid;
    for (std::size_t i = 0; i < uuid.bytes_.size(); i += 8) {
        std::uint64_t word = generator();
        // Each draw fills eight bytes, least significant byte first.
        for (std::size_t j = 0; j < 8; ++j) uuid.bytes_[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);  // version 4
    uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);  // variant 1
    return uuid;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    // With the length fixed, hyphens at 8, 13, 18 and 23 and hex digits everywhere else, there are
    // exactly 32 digits, so byte never passes 15.
    if (text.size() != kTextLength) return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) return std::nullopt;
        if (high < 0) {
            high = value;
        } else {
            // Example: the digits '3' then 'f' give high 3 and value 15, so the byte 0x3F.
            uuid.bytes_[byte++] = static_cast<std::uint8_t>(high << 4 | value);
            high = -1;
        }
    }
    return uuid;
}

std::string Uuid::text() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(kTextLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kDigits[bytes_[i] >> 4]);
        out.push_back(kDigits[bytes_[i] & 0x0F]);
    }
    return out;
}

}  // namespace kelvara
