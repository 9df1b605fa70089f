#pragma once
// The 80-byte parameter block of the AppleSMC user client, as the driver
// sees it. Integers are little-endian (host order).
#include <cstddef>
#include <cstdint>

namespace kelvara::sim::smc {

constexpr std::size_t kBlockSize = 80;
constexpr std::uint32_t kStructMethodSelector = 2;

constexpr std::size_t kOffsetKey = 0;
constexpr std::size_t kOffsetDataSize = 28;
constexpr std::size_t kOffsetDataType = 32;
constexpr std::size_t kOffsetDataAttributes = 36;
constexpr std::size_t kOffsetResult = 40;
constexpr std::size_t kOffsetStatus = 41;
constexpr std::size_t kOffsetCommand = 42;
constexpr std::size_t kOffsetBytes = 48;
constexpr std::size_t kPayloadSize = 32;

constexpr std::uint8_t kCommandReadBytes = 5;
constexpr std::uint8_t kCommandWriteBytes = 6;
constexpr std::uint8_t kCommandReadKeyInfo = 9;

constexpr std::uint8_t kResultSuccess = 0;
constexpr std::uint8_t kResultKeyNotFound = 0x84;
constexpr std::uint8_t kResultKeyNotWritable = 0x86;
constexpr std::uint8_t kResultKeySizeMismatch = 0x87;
constexpr std::uint8_t kResultBadCommand = 0x89;

}  // namespace kelvara::sim::smc
