/*
 * Reads instant power figures through the SMC user client. Each key read asks the key's size and
 * type once per connection, caches the answer in keyInfo_, then reads exactly that many bytes and
 * checks type and size before decoding. readTelemetry holds lock_ throughout and opens the
 * connection lazily. It requires adapter input and battery power within kMaxWatts, closing the
 * connection otherwise, and adds adapter voltage and current only when they are plausible.
 */
#include "app/model/InstantPowerReader.h"

#include <cmath>
#include <cstring>

#include "app/model/SMCReadRequest.h"

namespace kelvara::app {

using shared::SMCDriverStruct;

namespace {

std::uint32_t littleEndian(const std::vector<std::uint8_t>& b, std::size_t width) {
    std::uint32_t v = 0;
    // Bytes are assembled least significant first: {0x34, 0x12} at width 2 gives 0x1234. The
    // caller ensures b holds at least width bytes.
    for (std::size_t i = 0; i < width; ++i) v |= std::uint32_t{b[i]} << (8 * i);
    return v;
}

}  // namespace

InstantPowerReader::InstantPowerReader(platform::IOKit& iokit, platform::SystemInfo& systemInfo)
    : iokit_(iokit), systemInfo_(systemInfo) {}

bool InstantPowerReader::openConnection() {
    platform::io_connect_t connect = 0;
    if (iokit_.serviceOpen(shared::kSMCServiceClass, shared::kSMCUserClientType, &connect) !=
            platform::kIOReturnSuccess ||
        connect == 0) {
        return false;
    }
    connection_ = connect;
    return true;
}

void InstantPowerReader::closeConnection() {
    if (connection_ != 0) iokit_.serviceClose(connection_);
    connection_ = 0;
    // Key info is per connection, so it is dropped with the connection.
    keyInfo_.clear();
}

std::optional<SMCDriverStruct> InstantPowerReader::callDriver(const SMCDriverStruct& input) {
    if (connection_ == 0) return std::nullopt;
    SMCDriverStruct output;
    // The output is zeroed so that any field the driver leaves unwritten reads as zero.
    std::memset(&output, 0, sizeof(output));
    std::size_t outputSize = sizeof(output);
    if (iokit_.callStructMethod(connection_, shared::kSMCUserClientSelector, &input, sizeof(input), &output,
                                &outputSize) != platform::kIOReturnSuccess) {
        return std::nullopt;
    }
    return output;
}

std::optional<InstantPowerReader::KeyInfo> InstantPowerReader::keyInfo(std::uint32_t code) {
    if (auto known = keyInfo_.find(code); known != keyInfo_.end()) return known->second;
    auto info = callDriver(smcKeyInfoRequest(code));
    if (!info || info->result != shared::kSMCResultSuccess) return std::nullopt;
    const KeyInfo found{info->keyInfo.dataSize, info->keyInfo.dataType};
    // Sizes outside 1..kSMCMaxPayload are refused and not cached, so readRawBytes never copies
    // past the payload.
    if (found.size < 1 || found.size > shared::kSMCMaxPayload) return std::nullopt;
    keyInfo_.emplace(code, found);
    return found;
}

std::optional<InstantPowerReader::RawValue> InstantPowerReader::readRawBytes(std::string_view key) {
    const std::uint32_t code = shared::packSMCCode(key);
    if (code == 0) return std::nullopt;
    const auto info = keyInfo(code);
    if (!info) return std::nullopt;
    auto read = callDriver(smcReadBytesRequest(code, info->size));
    if (!read || read->result != shared::kSMCResultSuccess) return std::nullopt;
    // Exactly info->size payload bytes are copied.
    return RawValue{info->size, std::vector<std::uint8_t>(read->bytes, read->bytes + info->size), info->type};
}

// Stricter than the helper's reader: the key must also say it holds a float.
std::optional<double> InstantPowerReader::readFlt(std::string_view key) {
    auto raw = readRawBytes(key);
    // The key must be exactly 4 bytes and typed "flt ".
    if (!raw || raw->size != 4 || raw->type != shared::packSMCCode("flt ")) return std::nullopt;
    const std::uint32_t bits = littleEndian(raw->bytes, 4);
    float f;
    static_assert(sizeof(f) == sizeof(bits));
    std::memcpy(&f, &bits, sizeof(f));
    // NaN and infinity are refused.
    if (!std::isfinite(f)) return std::nullopt;
    return static_cast<double>(f);
}

std::optional<double> InstantPowerReader::readBatteryCurrentPower() {
    // Only when hw.optional.arm64 reads 1; otherwise the caller falls back to PBAT.
    if (systemInfo_.intValue("hw.optional.arm64") != std::optional<std::int64_t>(1)) return std::nullopt;
    auto current = readRawBytes("B0AC");
    auto voltage = readRawBytes("B0AV");
    if (!current || !voltage || current->type != shared::packSMCCode("si16") ||
        voltage->type != shared::packSMCCode("ui16") || current->size != 2 || voltage->size != 2) {
        return std::nullopt;
    }
    // Current is signed and voltage unsigned. For example, -1500 mA at 12000 mV gives -1500 ×
    // 12000 / 1,000,000 = -18 W.
    const double milliamps = static_cast<std::int16_t>(littleEndian(current->bytes, 2));
    const double millivolts = static_cast<std::uint16_t>(littleEndian(voltage->bytes, 2));
    // The limits are a current magnitude up to 20000 mA and a voltage from 5000 to 30000 mV.
    if (std::abs(milliamps) > kMaxBatteryCurrentMa || millivolts < kMinBatteryVoltageMv ||
        millivolts > kMaxBatteryVoltageMv) {
        return std::nullopt;
    }
    return milliamps * millivolts / 1'000'000.0;
}

std::optional<InstantPowerReader::Telemetry> InstantPowerReader::readTelemetry() {
    std::lock_guard lock(lock_);
    if (connection_ == 0 && !openConnection()) return std::nullopt;

    const auto input = readFlt("PDTR");
    auto battery = readBatteryCurrentPower();
    if (!battery) battery = readFlt("PBAT");
    // Input must be 0..500 W and battery power within ±500 W. A failure closes the connection, so
    // the next call reopens it and asks key info afresh.
    if (!input || *input < 0 || *input > kMaxWatts || !battery || std::abs(*battery) > kMaxWatts) {
        closeConnection();
        return std::nullopt;
    }

    Telemetry t;
    t.dcInWatts = *input;
    t.batteryWatts = *battery;
    // Voltage must be strictly between 0 and 60 V, and current from 0 up to but not including 20
    // A. Otherwise these fields stay 0.
    if (auto volts = readFlt("VD0R"); volts && *volts > 0 && *volts < kMaxAdapterVolts) t.dcInVolts = *volts;
    if (auto amps = readFlt("ID0R"); amps && *amps >= 0 && *amps < kMaxAdapterAmps) t.dcInAmps = *amps;
    return t;
}

}  // namespace kelvara::app
