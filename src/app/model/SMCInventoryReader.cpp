/*
 * Probes SMC keys through one IOKit user-client connection, opened on first use and shared under
 * lock_. A probe takes two driver calls. The first, key info, gets the type, size and attributes.
 * The second, made only for telemetry keys, reads the payload and decodes it to a number. Every
 * outcome, refusals and failures included, comes back as an SMCKeyMetadata with a status, the
 * failing stage and a note.
 */
#include "app/model/SMCInventoryReader.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/model/SMCValueDecoder.h"
#include "platform/Platform.h"

namespace kelvara::app {

using platform::kern_return_t;
using shared::SMCDriverStruct;
using Status = SMCCapabilityStatus;

namespace {

// The kernel's no-access code, next to the two refusals IOKit itself gives.
constexpr kern_return_t kKernNoAccess = 8;

// These codes become permissionDenied instead of a generic metadata error.
bool isPermissionRefusal(kern_return_t kr) {
    return kr == platform::kIOReturnNotPrivileged || kr == platform::kIOReturnNotPermitted || kr == kKernNoAccess;
}

}  // namespace

const std::array<SMCInventoryReader::TelemetryCandidate, 12> SMCInventoryReader::telemetryCandidates{{
    {"PDTR", "adapter_input_candidate"},
    {"PSTR", "system_or_adapter_ambiguous"},
    {"PDBR", "battery_or_backlight_ambiguous"},
    {"PBAT", "battery_power_candidate"},
    {"B0AC", "battery_current"},
    {"B0AV", "battery_voltage"},
    {"VD0R", "adapter_voltage"},
    {"ID0R", "adapter_current"},
    {"PBwo", "backlight_candidate"},
    {"wiPm", "wireless_candidate"},
    {"PU1R", "port_rail_candidate"},
    {"PU2R", "port_rail_candidate"},
}};

SMCInventoryReader::SMCInventoryReader(platform::IOKit& iokit, platform::SystemInfo& systemInfo)
    : iokit_(iokit), systemInfo_(systemInfo) {}

SMCInventoryReader::~SMCInventoryReader() {
    if (connection_ != 0) iokit_.serviceClose(connection_);
}

SMCInventoryReader& SMCInventoryReader::shared() {
    // Never destroyed: at exit the platform may already be gone, and the
    // kernel closes the user client with the process anyway.
    static SMCInventoryReader* instance =
        new SMCInventoryReader(platform::Platform::current().iokit(), platform::Platform::current().systemInfo());
    return *instance;
}

bool SMCInventoryReader::isSafeTelemetryKey(std::string_view key) {
    if (key.size() != 4) return false;
    for (const auto& c : telemetryCandidates) {
        if (key == c.key) return true;
    }
    return key[0] == 'P' || key[0] == 'I' || key[0] == 'V';
}

// The caller holds lock_. The open code is kept so a later metadata error can report it.
bool SMCInventoryReader::openLocked() {
    if (connection_ != 0) return true;
    platform::io_connect_t connect = 0;
    const kern_return_t kr = iokit_.serviceOpen(shared::kSMCServiceClass, shared::kSMCUserClientType, &connect);
    lastOpenCode_ = kr;
    if (kr != platform::kIOReturnSuccess) return false;
    connection_ = connect;
    return true;
}

// The caller holds lock_. Only a success with a reply of exactly the struct's size counts. On
// failure the reply is zeroed so no partial output is read, and the returned size is kept for
// diagnostics.
SMCInventoryReader::CallResult SMCInventoryReader::callLocked(const SMCDriverStruct& request) {
    CallResult result;
    if (connection_ == 0) return result;
    std::size_t size = sizeof(SMCDriverStruct);
    result.kr = iokit_.callStructMethod(connection_, selectorHandleYPCEvent, &request, sizeof(request), &result.reply,
                                        &size);
    lastOutputSize_ = size;
    result.succeeded = result.kr == platform::kIOReturnSuccess && size == sizeof(SMCDriverStruct);
    if (!result.succeeded) std::memset(&result.reply, 0, sizeof(result.reply));
    return result;
}

SMCKeyMetadata SMCInventoryReader::readMetadata(const std::string& key, const std::optional<std::string>& domainHint) {
    std::lock_guard guard(lock_);
    SMCKeyMetadata m;
    m.key = key;
    m.measurementDomainHint = domainHint;
    const auto code = SMCValueDecoder::typeCode(key);
    // A key that yields no type code is reported with the last open code, even when the open
    // itself succeeded.
    if (!openLocked() || !code) {
        m.status = Status::metadataError;
        m.ioReturn = lastOpenCode_;
        m.decodeNote = "open_or_key_invalid";
        m.failureStage = "open";
        return m;
    }
    SMCDriverStruct request{};
    request.key = *code;
    request.command = selectorGetKeyInfo;
    const CallResult call = callLocked(request);
    // Refusal is checked before general failure, so it keeps its own status.
    if (isPermissionRefusal(call.kr)) {
        m.status = Status::permissionDenied;
        m.ioReturn = call.kr;
        return m;
    }
    if (!call.succeeded) {
        m.status = Status::metadataError;
        m.ioReturn = call.kr;
        m.decodeNote = "call_failed_or_struct_length_invalid";
        m.failureStage = "metadata";
        m.returnedStructSize = static_cast<std::int64_t>(lastOutputSize_);
        return m;
    }
    m.driverResult = call.reply.result;
    m.ioReturn = call.kr;
    // The driver's own result is examined only after a successful call; any result other than
    // not-found or success is a metadata error.
    if (call.reply.result == smcKeyNotFound) {
        m.status = Status::keyAbsent;
    } else if (call.reply.result != smcSuccess) {
        m.status = Status::metadataError;
    } else {
        m.status = Status::metadataAvailable;
        m.typeCode = call.reply.keyInfo.dataType;
        m.typeName = SMCValueDecoder::typeName(m.typeCode);
        m.dataSize = call.reply.keyInfo.dataSize;
        m.attributes = call.reply.keyInfo.dataAttributes;
    }
    return m;
}

SMCKeyMetadata SMCInventoryReader::probeTelemetryKey(const std::string& key,
                                                     const std::optional<std::string>& domainHint) {
    // Keys outside the telemetry filter are never sent to the driver.
    if (!isSafeTelemetryKey(key)) {
        SMCKeyMetadata refused;
        refused.key = key;
        refused.status = Status::notEnumerated;
        refused.decodeNote = "非遥测载荷禁止读取";
        return refused;
    }
    SMCKeyMetadata m = readMetadata(key, domainHint);
    if (m.status != Status::metadataAvailable) return m;
    // The size reported by key info must lie between 1 and kSMCMaxPayload before it is used as a
    // read length.
    if (m.dataSize < 1 || m.dataSize > static_cast<std::int64_t>(shared::kSMCMaxPayload)) {
        m.status = Status::readError;
        m.failureStage = "payload";
        m.decodeNote = "payload_length_outside_1_to_32";
        return m;
    }

    std::vector<std::uint8_t> payload;
    std::uint32_t type = m.typeCode;
    {
        // The lock was released after the metadata call, so the connection is checked again under
        // it.
        std::lock_guard guard(lock_);
        if (connection_ == 0) {
            m.status = Status::readError;
            m.decodeNote = "connection_lost";
            return m;
        }
        SMCDriverStruct request{};
        // This cannot be empty here, because the same key already gave a code in readMetadata.
        request.key = *SMCValueDecoder::typeCode(key);
        request.keyInfo.dataSize = static_cast<std::uint32_t>(m.dataSize);
        request.command = selectorReadKey;
        const CallResult call = callLocked(request);
        if (!call.succeeded || call.reply.result != smcSuccess) {
            m.status = Status::readError;
            m.driverResult = call.succeeded ? std::optional<std::uint8_t>(call.reply.result) : std::nullopt;
            m.ioReturn = call.kr;
            m.decodeNote = "payload_read_failed";
            m.failureStage = "payload";
            m.returnedStructSize = static_cast<std::int64_t>(lastOutputSize_);
            return m;
        }
        payload.assign(call.reply.bytes, call.reply.bytes + m.dataSize);
        // When key info gave no type, the type from the read reply is used.
        if (type == 0) type = call.reply.keyInfo.dataType;
    }

    // On arm64 the two battery keys decode little-endian; every other key decodes big-endian.
    const bool littleEndianBattery =
        systemInfo_.intValue("hw.optional.arm64") == 1 && (key == "B0AC" || key == "B0AV");
    const auto order = littleEndianBattery ? SMCValueDecoder::IntegerByteOrder::littleEndian
                                           : SMCValueDecoder::IntegerByteOrder::bigEndian;
    const auto decoded = SMCValueDecoder::decode(payload, type, order);
    if (const double* v = std::get_if<double>(&decoded)) {
        m.status = Status::readableUnvalidated;
        m.decodedValue = *v;
        // A value within 1e-9 of zero gets its own note; the status is readableUnvalidated either
        // way.
        m.decodeNote = std::fabs(*v) < 1e-9 ? "decoded_zero_unvalidated_semantics" : "decoded_ok_semantics_unvalidated";
        return m;
    }
    const auto& error = std::get<SMCDecodeError>(decoded);
    m.failureStage = "decode";
    // An unsupported type keeps its type name in the note; any other decode error uses the error's
    // text.
    if (error.kind == SMCDecodeError::Kind::unsupportedType) {
        m.status = Status::unsupportedType;
        m.decodeNote = "unsupported_type:" + error.typeName;
    } else {
        m.status = Status::readError;
        m.decodeNote = error.text();
    }
    return m;
}

}  // namespace kelvara::app
