/*
 * Implements the stateless SMC layer. smc_open fills a connection record, and every later call
 * goes through call(), which makes one struct-method request to the driver. A read fetches the
 * key's info first, then asks for exactly the size that info reported. A write also fetches key
 * info first, to learn the size to send when the record gives none. The typed readers check the
 * reply is wide enough before decoding. The machine probes read hw.machine and hw.model to pick
 * one of the two key maps. Driver failures become the negative codes, and key-not-found is kept
 * apart from other errors.
 */
#include "helper/SMC.h"

#include <algorithm>
#include <cstring>

#include "base/Format.h"
#include "platform/Platform.h"
#include "shared/SMCDriverStruct.h"

namespace kelvara::helper {

using shared::SMCDriverStruct;

// Positional initialisers fill SMCKeyMap's fields in declaration order, from chargeControlKey to
// adapterStatusKey, so moving an entry in either list silently gives a field a different key.
const SMCKeyMap kAppleSiliconKeyMap = {"CH0B", "TB0T", "BV01", "B0RM", "BFCL",
                                       "B0FC", "B0CT", "B0CH", "B0DC", "B0AC"};
const SMCKeyMap kIntelKeyMap = {"BC0 ", "TB0T", "BB0V", "BRRC", "BRMC", "BDSC", "BRSC", "B0CH", "B0DC", "B0AC"};

// strnlen caps the length at four, so the result never runs past the array even when key[4] is not
// a terminator.
std::string SMCKeyData_t::keyString() const { return std::string(key, strnlen(key, 4)); }

std::string SMCKeyData_t::typeString() const { return std::string(type, strnlen(type, 4)); }

std::string SMCKeyData_t::dataDescription() const {
    // The count is clamped to the 32-byte buffer, so a larger dataSize cannot read past bytes;
    // dataSize 2 with bytes 0x02 0x00 gives "[02 00]".
    std::size_t n = std::min<std::size_t>(dataSize, sizeof(bytes));
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += format("%02x", bytes[i]);
    }
    out += ']';
    return out;
}

// The record is reset before the open, so after a failure opened is false, iokit is null and
// usable() rejects it.
std::int32_t smc_open(SMCConnection* connection, platform::IOKit& iokit) {
    if (!connection) return kSMCErrorInvalidParameter;
    *connection = SMCConnection{};
    platform::io_connect_t conn = 0;
    if (iokit.serviceOpen(shared::kSMCServiceClass, shared::kSMCUserClientType, &conn) != platform::kIOReturnSuccess) {
        return kSMCErrorGeneral;
    }
    connection->conn = conn;
    connection->opened = true;
    connection->iokit = &iokit;
    return kSMCSuccess;
}

std::int32_t smc_open(SMCConnection* connection) {
    return smc_open(connection, platform::Platform::current().iokit());
}

// A null or unopened record is ignored, and clearing opened makes a second close do nothing.
void smc_close(SMCConnection* connection) {
    if (!connection || !connection->opened) return;
    if (connection->iokit) connection->iokit->serviceClose(connection->conn);
    connection->conn = 0;
    connection->opened = false;
}

// A null key packs to 0; strnlen limits the scan to five characters before packSMCCode gets the
// view.
std::uint32_t smc_key_to_uint32(const char* key) {
    if (!key) return 0;
    return shared::packSMCCode(std::string_view(key, strnlen(key, 5)));
}

namespace {

// smc_open sets all three fields together, so a record fails this check until an open succeeds.
bool usable(const SMCConnection* connection) { return connection && connection->opened && connection->iokit; }

// One driver call; on success the reply is in *out.
std::int32_t call(const SMCConnection* connection, const SMCDriverStruct& in, SMCDriverStruct* out) {
    // The reply is zeroed so fields the driver leaves unfilled hold no leftover stack bytes.
    std::memset(out, 0, sizeof(*out));
    std::size_t outSize = sizeof(SMCDriverStruct);
    platform::kern_return_t kr = connection->iokit->callStructMethod(connection->conn, shared::kSMCUserClientSelector,
                                                                     &in, sizeof(in), out, &outSize);
    // Both a failed transport call and a failed driver result count as failure. Only the
    // key-not-found result maps to kSMCErrorKeyNotFound, and everything else becomes
    // kSMCErrorGeneral.
    if (kr != platform::kIOReturnSuccess || out->result != shared::kSMCResultSuccess) {
        return out->result == shared::kSMCResultKeyNotFound ? kSMCErrorKeyNotFound : kSMCErrorGeneral;
    }
    return kSMCSuccess;
}

SMCDriverStruct request(const char* key, std::uint8_t command) {
    SMCDriverStruct in;
    std::memset(&in, 0, sizeof(in));
    in.key = smc_key_to_uint32(key);
    in.command = command;
    return in;
}

// Key info, keeping the driver's full 32-bit size for the write path.
std::int32_t keyInfo(const SMCConnection* connection, const char* key, SMCKeyData_t* record,
                     std::uint32_t* fullSize = nullptr) {
    SMCDriverStruct out;
    std::int32_t rc = call(connection, request(key, shared::kSMCCommandReadKeyInfo), &out);
    if (rc != kSMCSuccess) return rc;
    std::memset(record->key, 0, sizeof(record->key));
    std::memcpy(record->key, key, strnlen(key, 4));
    // The driver reports the type as one packed 32-bit value, which is unpacked most significant
    // byte first into four characters plus a terminator.
    std::uint32_t type = out.keyInfo.dataType;
    record->type[0] = static_cast<char>(type >> 24);
    record->type[1] = static_cast<char>(type >> 16);
    record->type[2] = static_cast<char>(type >> 8);
    record->type[3] = static_cast<char>(type);
    record->type[4] = '\0';
    // The record keeps only the low byte of the size. A size of 0x120 is stored as 0x20, while
    // fullSize still receives 0x120.
    record->dataSize = static_cast<std::uint8_t>(out.keyInfo.dataSize & 0xFF);
    if (fullSize) *fullSize = out.keyInfo.dataSize;
    return kSMCSuccess;
}

// Reads the key and checks the payload holds at least `need` bytes.
std::int32_t readAtLeast(const SMCConnection* connection, const char* key, const void* outPointer, std::size_t need,
                         SMCKeyData_t* record) {
    // A null output pointer is rejected before any driver call is made.
    if (!outPointer) return kSMCErrorInvalidParameter;
    std::int32_t rc = smc_read_key(connection, key, record);
    if (rc != kSMCSuccess) return rc;
    // Reading a one-byte key with smc_read_uint16 gives kSMCErrorUnsupportedSize instead of
    // decoding a zeroed second byte.
    if (record->dataSize < need) return kSMCErrorUnsupportedSize;
    return kSMCSuccess;
}

// Big-endian: bytes 0x01 0x02 give 0x0102.
std::uint16_t be16(const std::uint8_t* b) { return static_cast<std::uint16_t>((b[0] << 8) | b[1]); }

}  // namespace

std::int32_t smc_get_key_info(const SMCConnection* connection, const char* key, SMCKeyData_t* record) {
    if (!usable(connection) || !key || !record) return kSMCErrorInvalidParameter;
    return keyInfo(connection, key, record);
}

std::int32_t smc_read_key(const SMCConnection* connection, const char* key, SMCKeyData_t* record) {
    if (!usable(connection) || !key || !record) return kSMCErrorInvalidParameter;
    // The record is zeroed first, so bytes past dataSize read as zero.
    std::memset(record, 0, sizeof(*record));
    std::int32_t rc = keyInfo(connection, key, record);
    if (rc != kSMCSuccess) return rc;
    SMCDriverStruct in = request(key, shared::kSMCCommandReadBytes);
    // The read requests the low-byte size taken from key info.
    in.keyInfo.dataSize = record->dataSize;
    SMCDriverStruct out;
    rc = call(connection, in, &out);
    if (rc != kSMCSuccess) return rc;
    // The copy is clamped to the driver payload limit, whatever size the key reports.
    std::memcpy(record->bytes, out.bytes, std::min<std::size_t>(record->dataSize, shared::kSMCMaxPayload));
    return kSMCSuccess;
}

std::int32_t smc_write_key(const SMCConnection* connection, const char* key, const SMCKeyData_t* record) {
    if (!usable(connection) || !key || !record) return kSMCErrorInvalidParameter;
    // Key info runs only to learn the key's full size; the scratch record is thrown away.
    SMCKeyData_t scratch;
    std::uint32_t keySize = 0;
    std::int32_t rc = keyInfo(connection, key, &scratch, &keySize);
    if (rc != kSMCSuccess) return rc;
    SMCDriverStruct in = request(key, shared::kSMCCommandWriteBytes);
    // A record with dataSize 0 sends the key's full reported size. The memcpy below then copies
    // min(0, limit) = 0 bytes, so the payload sent is all zeros.
    in.keyInfo.dataSize = record->dataSize != 0 ? record->dataSize : keySize;
    std::memcpy(in.bytes, record->bytes, std::min<std::size_t>(record->dataSize, shared::kSMCMaxPayload));
    SMCDriverStruct out;
    return call(connection, in, &out);
}

// Any failure reads as absent, not just key-not-found; a closed connection also gives false.
bool smc_key_exists(const SMCConnection* connection, const char* key) {
    SMCKeyData_t record;
    return smc_get_key_info(connection, key, &record) == kSMCSuccess;
}

// Each typed reader writes *value only on success and leaves it untouched otherwise.
std::int32_t smc_read_uint8(const SMCConnection* connection, const char* key, std::uint8_t* value) {
    SMCKeyData_t r;
    std::int32_t rc = readAtLeast(connection, key, value, 1, &r);
    if (rc == kSMCSuccess) *value = r.bytes[0];
    return rc;
}

std::int32_t smc_read_uint16(const SMCConnection* connection, const char* key, std::uint16_t* value) {
    SMCKeyData_t r;
    std::int32_t rc = readAtLeast(connection, key, value, 2, &r);
    if (rc == kSMCSuccess) *value = be16(r.bytes);
    return rc;
}

// This decodes exactly like smc_read_uint16; only the name differs.
std::int32_t smc_read_hex16(const SMCConnection* connection, const char* key, std::uint16_t* value) {
    return smc_read_uint16(connection, key, value);
}

// Big-endian: bytes 00 00 01 2C give 300.
std::int32_t smc_read_uint32(const SMCConnection* connection, const char* key, std::uint32_t* value) {
    SMCKeyData_t r;
    std::int32_t rc = readAtLeast(connection, key, value, 4, &r);
    if (rc == kSMCSuccess) {
        *value = (std::uint32_t{r.bytes[0]} << 24) | (std::uint32_t{r.bytes[1]} << 16) |
                 (std::uint32_t{r.bytes[2]} << 8) | r.bytes[3];
    }
    return rc;
}

// The int16 cast keeps the sign, so bytes 00 64 give 100 * 0.25 = 25.0 and FF FC give -4 * 0.25 =
// -1.0.
double smc_decode_fpe2(const std::uint8_t* bytes) { return static_cast<std::int16_t>(be16(bytes)) * 0.25; }

// Signed 7.8 fixed point is plain two's complement: 0xFF00 is -1.0.
double smc_decode_sp78(const std::uint8_t* bytes) { return static_cast<std::int16_t>(be16(bytes)) / 256.0; }

// Unlike the other decoders, this one assembles the bytes low byte first and bit-copies them into
// a float, so 00 00 80 3F give bits 0x3F800000, which is 1.0.
double smc_decode_flt(const std::uint8_t* bytes) {
    std::uint32_t bits = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
                         (std::uint32_t{bytes[3]} << 24);
    float f;
    static_assert(sizeof(f) == sizeof(bits));
    std::memcpy(&f, &bits, sizeof(f));
    return static_cast<double>(f);
}

std::int32_t smc_read_fpe2(const SMCConnection* connection, const char* key, double* value) {
    SMCKeyData_t r;
    std::int32_t rc = readAtLeast(connection, key, value, 2, &r);
    if (rc == kSMCSuccess) *value = smc_decode_fpe2(r.bytes);
    return rc;
}

std::int32_t smc_read_sp78(const SMCConnection* connection, const char* key, double* value) {
    SMCKeyData_t r;
    std::int32_t rc = readAtLeast(connection, key, value, 2, &r);
    if (rc == kSMCSuccess) *value = smc_decode_sp78(r.bytes);
    return rc;
}

std::int32_t smc_read_flt(const SMCConnection* connection, const char* key, double* value) {
    SMCKeyData_t r;
    std::int32_t rc = readAtLeast(connection, key, value, 4, &r);
    if (rc == kSMCSuccess) *value = smc_decode_flt(r.bytes);
    return rc;
}

// The size is fixed at one byte, so smc_write_key sends one byte whatever width the key reports.
std::int32_t smc_write_uint8(const SMCConnection* connection, const char* key, std::uint8_t value) {
    SMCKeyData_t r;
    std::memset(&r, 0, sizeof(r));
    r.dataSize = 1;
    r.bytes[0] = value;
    return smc_write_key(connection, key, &r);
}

// The value is stored big-endian: 0x1234 is sent as 12 34.
std::int32_t smc_write_uint16(const SMCConnection* connection, const char* key, std::uint16_t value) {
    SMCKeyData_t r;
    std::memset(&r, 0, sizeof(r));
    r.dataSize = 2;
    r.bytes[0] = static_cast<std::uint8_t>(value >> 8);
    r.bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
    return smc_write_key(connection, key, &r);
}

// Only the two prefixes are recognised; a missing or different hw.machine gives unknown.
SMCArchitecture smc_get_architecture(platform::SystemInfo& info) {
    std::optional<std::string> machine = info.stringValue("hw.machine");
    if (!machine) return kSMCArchitectureUnknown;
    if (machine->starts_with("arm64")) return kSMCArchitectureAppleSilicon;
    if (machine->starts_with("x86_64")) return kSMCArchitectureIntel;
    return kSMCArchitectureUnknown;
}

SMCArchitecture smc_get_architecture() { return smc_get_architecture(platform::Platform::current().systemInfo()); }

bool is_apple_silicon(platform::SystemInfo& info) { return smc_get_architecture(info) == kSMCArchitectureAppleSilicon; }

bool is_apple_silicon() { return is_apple_silicon(platform::Platform::current().systemInfo()); }

// A zero length is rejected because length - 1 would wrap. Otherwise the text is cut to length - 1
// and terminated, so "MacBookPro" in a four-byte buffer becomes "Mac".
std::int32_t get_machine_model(char* buffer, std::size_t length, platform::SystemInfo& info) {
    if (!buffer || length == 0) return kSMCErrorInvalidParameter;
    std::optional<std::string> text = info.stringValue("hw.model");
    if (!text) text = info.stringValue("hw.machine");
    if (!text) return kSMCErrorGeneral;
    std::size_t n = std::min(text->size(), length - 1);
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return kSMCSuccess;
}

std::int32_t get_machine_model(char* buffer, std::size_t length) {
    return get_machine_model(buffer, length, platform::Platform::current().systemInfo());
}

// Only Intel gets the Intel map; unknown architectures fall to the Apple Silicon map, so the
// result is never null.
const SMCKeyMap* smc_get_keymap(platform::SystemInfo& info) {
    return smc_get_architecture(info) == kSMCArchitectureIntel ? &kIntelKeyMap : &kAppleSiliconKeyMap;
}

const SMCKeyMap* smc_get_keymap() { return smc_get_keymap(platform::Platform::current().systemInfo()); }

const SMCKeyMap* smc_get_apple_silicon_keymap() { return &kAppleSiliconKeyMap; }

const SMCKeyMap* smc_get_intel_keymap() { return &kIntelKeyMap; }

const char* smc_strerror(std::int32_t code) {
    switch (code) {
        case kSMCSuccess: return "Success";
        case kSMCErrorGeneral: return "General SMC error";
        case kSMCErrorKeyNotFound: return "SMC key not found";
        case kSMCErrorNotOpened: return "SMC connection not opened";
        case kSMCErrorInvalidParameter: return "Invalid parameter";
        case kSMCErrorUnsupportedSize: return "Unsupported data type or size";
        default: return "Unknown error";
    }
}

}  // namespace kelvara::helper
