/*
 * Encodes requests for, and decodes replies from, selector 2 of Machine::smcCall at fixed offsets:
 * key at 0, data size at 28, data type at 32, attributes at 36, result at 40, command at 42,
 * payload from 48. Numeric fields go low byte first, while the four-character key code is packed
 * high byte first before being stored. readKey chains an info request and a read, keeping at most
 * 32 payload bytes.
 */
#pragma once
// Builds and reads the SMC user client's 80-byte blocks byte by byte, so the
// tests check the layout rather than reuse the machine's own constants.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/Machine.h"

namespace kelvara::sim::testing {

using Block = std::array<std::uint8_t, 80>;

// "CH0B" packs to 0x43483042; a string of any other length packs to 0.
inline std::uint32_t packed(const std::string& four) {
    if (four.size() != 4) return 0;
    return std::uint32_t(std::uint8_t(four[0])) << 24 | std::uint32_t(std::uint8_t(four[1])) << 16 |
           std::uint32_t(std::uint8_t(four[2])) << 8 | std::uint8_t(four[3]);
}

// Low byte first, so the key code 0x43483042 lands at offset 0 as 0x42, 0x30, 0x48, 0x43.
inline void put32(Block& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

inline std::uint32_t get32(const Block& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

inline Block request(const std::string& key, std::uint8_t command, std::uint32_t dataSize = 0,
                     const std::vector<std::uint8_t>& payload = {}) {
    Block b{};
    put32(b, 0, packed(key));
    put32(b, 28, dataSize);
    b[42] = command;
    // An empty vector's data() may be null, which memcpy does not accept.
    std::copy(payload.begin(), payload.end(), b.begin() + 48);
    return b;
}

struct Reply {
    std::int32_t kr;
    Block block;
    std::uint8_t result() const { return block[40]; }
    std::uint32_t dataSize() const { return get32(block, 28); }
    std::uint32_t dataType() const { return get32(block, 32); }
    std::uint8_t attributes() const { return block[36]; }
    std::vector<std::uint8_t> payload(std::size_t n) const { return {block.begin() + 48, block.begin() + 48 + n}; }
};

// outSize gives the machine the full 80-byte reply capacity; kr carries the call's kern_return,
// the result byte the SMC-level outcome.
inline Reply call(Machine& m, const Block& in, bool privileged = true) {
    Reply r{};
    std::size_t outSize = 80;
    r.kr = m.smcCall(privileged, 2, in.data(), in.size(), r.block.data(), &outSize);
    return r;
}

inline std::vector<std::uint8_t> readKey(Machine& m, const std::string& key) {
    Reply info = call(m, request(key, 9));
    // Either step failing yields an empty vector, so callers cannot tell an absent key from a
    // refused read.
    if (info.kr != 0 || info.result() != 0) return {};
    Reply data = call(m, request(key, 5, info.dataSize()));
    if (data.kr != 0 || data.result() != 0) return {};
    // The reply block has room for only 32 payload bytes after offset 48.
    return data.payload(std::min<std::size_t>(info.dataSize(), 32));
}

inline float fltLE(const std::vector<std::uint8_t>& b) {
    // at() throws std::out_of_range when fewer than four bytes were read; memcpy reinterprets the
    // assembled bits as a float.
    std::uint32_t bits = std::uint32_t(b.at(0)) | std::uint32_t(b.at(1)) << 8 | std::uint32_t(b.at(2)) << 16 |
                         std::uint32_t(b.at(3)) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace kelvara::sim::testing
