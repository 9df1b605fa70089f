#pragma once
// The plain-function layer over the AppleSMC user client: open and close,
// key info, raw reads and writes, typed readers and writers, and the
// machine probes that pick a key map. It keeps no state and takes no locks;
// callers own the connection record. Codes: 0 success, negative failure
// (see smc_strerror).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/IOKit.h"
#include "platform/SystemInfo.h"

namespace kelvara::helper {

constexpr std::int32_t kSMCSuccess = 0;
constexpr std::int32_t kSMCErrorGeneral = -1;
constexpr std::int32_t kSMCErrorKeyNotFound = -2;
constexpr std::int32_t kSMCErrorNotOpened = -3;
constexpr std::int32_t kSMCErrorInvalidParameter = -4;
constexpr std::int32_t kSMCErrorUnsupportedSize = -5;

struct SMCKeyData_t {
    char key[5];
    char type[5];
    std::uint8_t dataSize;
    std::uint8_t bytes[32];

    std::string keyString() const;
    std::string typeString() const;
    // "[]" when empty, otherwise the payload as "[02 00]".
    std::string dataDescription() const;
};
static_assert(sizeof(SMCKeyData_t) == 43);

struct SMCConnection {
    std::uint32_t conn = 0;
    bool opened = false;
    // The I/O service the record was opened through; set by smc_open.
    platform::IOKit* iokit = nullptr;
};

using SMCArchitecture = std::uint32_t;
constexpr SMCArchitecture kSMCArchitectureUnknown = 0;
constexpr SMCArchitecture kSMCArchitectureAppleSilicon = 1;
constexpr SMCArchitecture kSMCArchitectureIntel = 2;

struct SMCKeyMap {
    const char* chargeControlKey;
    const char* batteryTempKey;
    const char* batteryVoltageKey;
    const char* remainingCapacityKey;
    const char* fullChargeCapacityKey;
    const char* designCapacityKey;
    const char* cycleCountKey;
    const char* chargingCurrentKey;
    const char* dischargingCurrentKey;
    const char* adapterStatusKey;
};

extern const SMCKeyMap kAppleSiliconKeyMap;
extern const SMCKeyMap kIntelKeyMap;

// Opens through the given I/O service, or through the current platform's.
std::int32_t smc_open(SMCConnection* connection, platform::IOKit& iokit);
std::int32_t smc_open(SMCConnection* connection);
void smc_close(SMCConnection* connection);

std::uint32_t smc_key_to_uint32(const char* key);

std::int32_t smc_get_key_info(const SMCConnection* connection, const char* key, SMCKeyData_t* record);
std::int32_t smc_read_key(const SMCConnection* connection, const char* key, SMCKeyData_t* record);
std::int32_t smc_write_key(const SMCConnection* connection, const char* key, const SMCKeyData_t* record);
bool smc_key_exists(const SMCConnection* connection, const char* key);

std::int32_t smc_read_uint8(const SMCConnection* connection, const char* key, std::uint8_t* value);
std::int32_t smc_write_uint8(const SMCConnection* connection, const char* key, std::uint8_t value);
std::int32_t smc_read_uint16(const SMCConnection* connection, const char* key, std::uint16_t* value);
std::int32_t smc_write_uint16(const SMCConnection* connection, const char* key, std::uint16_t value);
std::int32_t smc_read_uint32(const SMCConnection* connection, const char* key, std::uint32_t* value);
std::int32_t smc_read_fpe2(const SMCConnection* connection, const char* key, double* value);
std::int32_t smc_read_sp78(const SMCConnection* connection, const char* key, double* value);
std::int32_t smc_read_hex16(const SMCConnection* connection, const char* key, std::uint16_t* value);
std::int32_t smc_read_flt(const SMCConnection* connection, const char* key, double* value);

// Payload decoders behind the typed readers; bytes holds at least the
// width each one needs.
double smc_decode_fpe2(const std::uint8_t* bytes);
double smc_decode_sp78(const std::uint8_t* bytes);
double smc_decode_flt(const std::uint8_t* bytes);

SMCArchitecture smc_get_architecture(platform::SystemInfo& info);
SMCArchitecture smc_get_architecture();
bool is_apple_silicon(platform::SystemInfo& info);
bool is_apple_silicon();
std::int32_t get_machine_model(char* buffer, std::size_t length, platform::SystemInfo& info);
std::int32_t get_machine_model(char* buffer, std::size_t length);

const SMCKeyMap* smc_get_keymap(platform::SystemInfo& info);
const SMCKeyMap* smc_get_keymap();
const SMCKeyMap* smc_get_apple_silicon_keymap();
const SMCKeyMap* smc_get_intel_keymap();

const char* smc_strerror(std::int32_t code);

}  // namespace kelvara::helper
