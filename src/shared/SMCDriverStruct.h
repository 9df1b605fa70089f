#pragma once
// The AppleSMC user client's 80-byte parameter block, sent and received
// through structure method 2. It is a wire format to a kernel driver, so the
// layout is pinned byte for byte; integers are in host (little-endian) order.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvara::shared {

struct SMCKeyInfo {
    std::uint32_t dataSize;
    std::uint32_t dataType;
    std::uint8_t dataAttributes;
    std::uint8_t padding[3];
};

struct SMCDriverStruct {
    std::uint32_t key;
    std::uint8_t reserved0[24];  // driver version and power-limit data, never used
    SMCKeyInfo keyInfo;
    std::uint8_t result;
    std::uint8_t status;
    std::uint8_t command;
    std::uint8_t reserved1[5];  // padding and a data word, never used
    std::uint8_t bytes[32];
};

static_assert(sizeof(SMCKeyInfo) == 12);
static_assert(sizeof(SMCDriverStruct) == 80);
static_assert(offsetof(SMCDriverStruct, key) == 0);
static_assert(offsetof(SMCDriverStruct, keyInfo) + offsetof(SMCKeyInfo, dataSize) == 28);
static_assert(offsetof(SMCDriverStruct, keyInfo) + offsetof(SMCKeyInfo, dataType) == 32);
static_assert(offsetof(SMCDriverStruct, keyInfo) + offsetof(SMCKeyInfo, dataAttributes) == 36);
static_assert(offsetof(SMCDriverStruct, result) == 40);
static_assert(offsetof(SMCDriverStruct, status) == 41);
static_assert(offsetof(SMCDriverStruct, command) == 42);
static_assert(offsetof(SMCDriverStruct, bytes) == 48);

constexpr std::uint32_t kSMCUserClientSelector = 2;
constexpr std::uint32_t kSMCUserClientType = 0;
constexpr const char* kSMCServiceClass = "AppleSMC";

constexpr std::uint8_t kSMCCommandReadKeyInfo = 9;
constexpr std::uint8_t kSMCCommandReadBytes = 5;
constexpr std::uint8_t kSMCCommandWriteBytes = 6;

constexpr std::uint8_t kSMCResultSuccess = 0;
constexpr std::uint8_t kSMCResultKeyNotFound = 0x84;

constexpr std::size_t kSMCMaxPayload = sizeof(SMCDriverStruct::bytes);

// Four characters packed first-character-high; anything but exactly four
// bytes packs to 0, which no SMC key uses.
constexpr std::uint32_t packSMCCode(std::string_view text) {
    if (text.size() != 4) return 0;
    std::uint32_t code = 0;
    for (char c : text) code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

}  // namespace kelvara::shared
