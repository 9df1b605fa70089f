/*
 * Packs and unpacks four-character SMC codes and turns numbers into the byte payloads the key
 * table stores. The fixed-point encoders scale, round and clamp into the 16-bit range before
 * writing big-endian, while the float encoder copies the IEEE bits and writes them low byte first.
 */
#include "sim/SmcKey.h"

#include <cmath>
#include <cstring>

namespace kelvara::sim {

std::uint32_t fourCharCode(std::string_view text) {
    if (text.size() != 4) return 0;
    std::uint32_t code = 0;
    // Each character shifts the earlier ones up one byte, e.g. "ABCD" packs to 0x41424344.
    for (char c : text) code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

std::string fourCharText(std::uint32_t code) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    return s;
}

std::vector<std::uint8_t> encodeUi8(std::uint8_t v) { return {v}; }

std::vector<std::uint8_t> encodeUi16BigEndian(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xff)};
}

std::vector<std::uint8_t> encodeUi16LittleEndian(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v & 0xff), static_cast<std::uint8_t>(v >> 8)};
}

std::vector<std::uint8_t> encodeSi16LittleEndian(std::int16_t v) {
    return encodeUi16LittleEndian(static_cast<std::uint16_t>(v));
}

namespace {
long clampedRound(double v, long lo, long hi) {
    // NaN and infinities encode as 0 rather than reaching lround.
    if (!std::isfinite(v)) return 0;
    long r = std::lround(std::fmax(static_cast<double>(lo), std::fmin(static_cast<double>(hi), v)));
    return r;
}
}  // namespace

std::vector<std::uint8_t> encodeFpe2(double v) {
    // Two fractional bits: 37.3 scales to 149.2, rounds to 149 (0x0095) and is written as 00 95;
    // negative inputs clamp to 0.
    return encodeUi16BigEndian(static_cast<std::uint16_t>(clampedRound(v * 4.0, 0, 0xffff)));
}

std::vector<std::uint8_t> encodeSp78(double v) {
    // Eight fractional bits: -1.5 scales to -384 and is stored as the two's-complement word
    // 0xFE80.
    auto raw = static_cast<std::int16_t>(clampedRound(v * 256.0, -32768, 32767));
    return encodeUi16BigEndian(static_cast<std::uint16_t>(raw));
}

std::vector<std::uint8_t> encodeFltLittleEndian(float v) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof v);
    // memcpy reads the float's bit pattern without reading it through a pointer of another type.
    std::memcpy(&bits, &v, sizeof bits);
    return {static_cast<std::uint8_t>(bits & 0xff), static_cast<std::uint8_t>((bits >> 8) & 0xff),
            static_cast<std::uint8_t>((bits >> 16) & 0xff), static_cast<std::uint8_t>(bits >> 24)};
}

}  // namespace kelvara::sim
