#pragma once
// One key of the simulated SMC: its type code, attribute byte, payload and
// whether the firmware accepts writes to it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::sim {

struct SmcKey {
    std::string type;  // four characters, e.g. "ui8 ", "flt "
    std::uint8_t attributes = 0x80;
    std::vector<std::uint8_t> bytes;  // the size is bytes.size()
    bool writable = false;
};

// The packed form (c0 << 24 | ... | c3) of a four-character code; 0 for any
// other length.
std::uint32_t fourCharCode(std::string_view text);
// The four characters of a packed code, most significant first.
std::string fourCharText(std::uint32_t code);

// Payload encoders for the value kinds the machine stores.
std::vector<std::uint8_t> encodeUi8(std::uint8_t v);
std::vector<std::uint8_t> encodeUi16BigEndian(std::uint16_t v);
std::vector<std::uint8_t> encodeUi16LittleEndian(std::uint16_t v);
std::vector<std::uint8_t> encodeSi16LittleEndian(std::int16_t v);
std::vector<std::uint8_t> encodeFpe2(double v);  // unsigned 14.2 fixed point, big-endian
std::vector<std::uint8_t> encodeSp78(double v);  // signed 7.8 fixed point, big-endian
std::vector<std::uint8_t> encodeFltLittleEndian(float v);

}  // namespace kelvara::sim
