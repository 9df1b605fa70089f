// The read-only side of SMCController: battery values from candidate keys,
// instant power figures and the diagnostic key scan.
#include <cmath>
#include <cstring>

#include "helper/SMCController.h"

namespace kelvara::helper {

namespace {

// First candidate whose value the reader gives and `accept` takes.
template <class Read, class Accept>
auto firstAccepted(const std::vector<std::string>& keys, Read read, Accept accept) -> decltype(read(keys.front())) {
    // Candidates are tried in list order, so an earlier key wins even when a later one also holds
    // an accepted value. A key the reader cannot read, or whose value accept rejects, just moves
    // the search on to the next key.
    for (const auto& key : keys) {
        auto value = read(key);
        if (value && accept(*value)) return value;
    }
    // Reached when no candidate gave an accepted value, including for an empty list. The return
    // type is the reader's own optional, so this converts to that type.
    return std::nullopt;
}

// Narrows a present reading to int and keeps absence as nullopt. A readHex16 value always fits,
// since it is at most 65535.
template <class T>
std::optional<int> asInt(const std::optional<T>& v) {
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

template <class T>
std::optional<double> asDouble(const std::optional<T>& v) {
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
}

// The fixed set of keys the diagnostic scan probes. It holds every key in the discharge-control
// and telemetry candidate lists, plus CH0B, CH0C, "BC0 " and B0AC.
const char* const kScanKeys[] = {"CH0B", "CH0C", "BC0 ", "CH0I", "CHIE", "TB0T", "TB1T", "TB2T",
                                 "TB3T", "Th0H", "Tp0H", "Ts0S", "BV01", "BV03", "BB0V", "B0VT",
                                 "B0RM", "BRRC", "B0RC", "BFCL", "BRMC", "B0FC", "BDSC", "B0CT",
                                 "BRSC", "BCSC", "B0CH", "BCL1", "B0DC", "BDL1", "B0AC", "ACDC"};

}  // namespace

// Only readings strictly between 0 and 100 are taken, so a key that reads 0 or a wild value falls
// through to the next one. For example, TB0T at 0 and TB1T at 31.5 gives 31.5.
std::optional<double> SMCController::readBatteryTemperature() const {
    return firstAccepted(
        temperatureCandidateKeys, [this](const std::string& k) { return readTemperature(k); },
        [](double t) { return t > 0 && t < 100; });
}

// Accepts only readings strictly between 0 and 20, so a zero or out-of-range key gives way to the
// next candidate.
std::optional<double> SMCController::readBatteryVoltage() const {
    return firstAccepted(
        voltageCandidateKeys, [this](const std::string& k) { return readVoltage(k); },
        [](double v) { return v > 0 && v < 20; });
}

namespace {
// For capacity and current readings, zero counts as no reading, so a key that exists but reads 0
// gives way to the next candidate.
auto nonZero = [](auto v) { return v != 0; };
}

std::optional<int> SMCController::readRemainingCapacity() const {
    return asInt(firstAccepted(remainingCapacityKeys, [this](const std::string& k) { return readHex16(k); }, nonZero));
}

std::optional<int> SMCController::readFullChargeCapacity() const {
    return asInt(firstAccepted(fullChargeCapacityKeys, [this](const std::string& k) { return readHex16(k); }, nonZero));
}

// B0FC is the last full-charge candidate and the first design candidate, so both readers can end
// up returning the same key's value.
std::optional<int> SMCController::readDesignCapacity() const {
    return asInt(firstAccepted(designCapacityKeys, [this](const std::string& k) { return readHex16(k); }, nonZero));
}

// Each key is read first as a plain uint16 and, if that fails or gives 0, as hex16 instead. Only a
// nonzero value from either read ends the search.
std::optional<int> SMCController::readCycleCount() const {
    for (const auto& key : cycleCountKeys) {
        auto value = readUInt16(key);
        if (!value || *value == 0) value = readHex16(key);
        if (value && *value != 0) return static_cast<int>(*value);
    }
    return std::nullopt;
}

// Returns the raw 16-bit value as a double, with no scaling. Because zero is rejected, when every
// candidate reads 0 the result is nullopt rather than 0.
std::optional<double> SMCController::readChargingCurrent() const {
    return asDouble(firstAccepted(chargingCurrentKeys, [this](const std::string& k) { return readHex16(k); }, nonZero));
}

std::optional<double> SMCController::readDischargingCurrent() const {
    return asDouble(
        firstAccepted(dischargingCurrentKeys, [this](const std::string& k) { return readHex16(k); }, nonZero));
}

// The first adapter key that reads at all decides, and any nonzero byte means plugged in. Unlike
// the other readers, a 0 here is a real answer, not a reason to try the next key.
std::optional<bool> SMCController::isPluggedIn() const {
    for (const auto& key : adapterStatusKeys) {
        if (auto value = readUInt8(key)) return *value != 0;
    }
    return std::nullopt;
}

// Not const because resolving the charge key may fill the controller's key cache. Each field is
// read on its own and may be nullopt independently of the others.
SMCBatteryData SMCController::readBatteryData() {
    SMCBatteryData data;
    data.remainingCapacity = readRemainingCapacity();
    data.fullChargeCapacity = readFullChargeCapacity();
    data.designCapacity = readDesignCapacity();
    data.cycleCount = readCycleCount();
    data.temperature = readBatteryTemperature();
    data.voltage = readBatteryVoltage();
    data.chargingCurrent = readChargingCurrent();
    data.dischargingCurrent = readDischargingCurrent();
    data.isPluggedIn = isPluggedIn();
    // isCharging is set only when a charge-control key resolves and reads. It is true only for 0,
    // the kChargeAllowed value, so kChargeInhibited (2) reads as not charging.
    if (auto key = resolvedChargeControlKey()) {
        if (auto value = readUInt8(*key)) data.isCharging = *value == 0;
    }
    return data;
}

// PDTR is preferred over PSTR for input power. A non-finite, negative or above-500 input rejects
// the whole sample instead of being zeroed.
std::optional<SMCController::SMCInstantPowerTelemetry> SMCController::readInstantPowerTelemetry() const {
    if (!isConnected()) return std::nullopt;
    auto input = readFlt("PDTR");
    if (!input) input = readFlt("PSTR");
    if (!input) return std::nullopt;
    if (!std::isfinite(*input) || *input < 0 || *input > 500) return std::nullopt;

    // All three sources are read up front, and the first whose magnitude exceeds 0.05 wins. So
    // PDBR at 0.01 gives way to a battery-current power of -12.3. Only when none is that large is
    // the first present value used, even a near-zero one.
    const std::optional<double> sources[] = {readFlt("PDBR"), readBatteryCurrentPower(), readFlt("PBAT")};
    std::optional<double> battery;
    for (const auto& s : sources) {
        if (s && std::fabs(*s) > 0.05) {
            battery = s;
            break;
        }
    }
    if (!battery) {
        for (const auto& s : sources) {
            if (s) {
                battery = s;
                break;
            }
        }
    }
    // With no battery source at all the figure is 0. A non-finite value or one beyond ±500 drops
    // the whole sample.
    double batteryWatts = battery.value_or(0.0);
    if (!std::isfinite(batteryWatts) || std::fabs(batteryWatts) > 500) return std::nullopt;

    SMCInstantPowerTelemetry t;
    t.dcInWatts = *input;
    t.batteryWatts = batteryWatts;
    // Volts and amps are optional. An absent or out-of-range reading becomes 0 instead of failing
    // the sample; volts of 0 or 75 both yield 0.
    auto volts = readFlt("VD0R");
    t.dcInVolts = volts && std::isfinite(*volts) && *volts > 0 && *volts < 60 ? *volts : 0.0;
    auto amps = readFlt("ID0R");
    t.dcInAmps = amps && std::isfinite(*amps) && *amps >= 0 && *amps < 20 ? *amps : 0.0;
    return t;
}

// Works only on Apple Silicon while connected. Both records must carry exactly the expected type
// strings and a 2-byte payload, or there is no value.
std::optional<double> SMCController::readBatteryCurrentPower() const {
    if (architecture_ != kSMCArchitectureAppleSilicon || !isConnected()) return std::nullopt;
    auto current = readKey("B0AC");
    auto voltage = readKey("B0AV");
    if (!current || !voltage) return std::nullopt;
    if (current->typeString() != "si16" || voltage->typeString() != "ui16") return std::nullopt;
    if (current->dataSize != 2 || voltage->dataSize != 2) return std::nullopt;
    // These two keys carry little-endian payloads, unlike the other integers.
    auto mA = static_cast<std::int16_t>(current->bytes[0] | (current->bytes[1] << 8));
    auto mV = static_cast<std::uint16_t>(voltage->bytes[0] | (voltage->bytes[1] << 8));
    // Rejects currents beyond 20000 in magnitude and voltages outside 5000 to 30000 inclusive.
    if (std::abs(static_cast<int>(mA)) > 20000 || mV < 5000 || mV > 30000) return std::nullopt;
    // For example, bytes 0x18, 0xFC give mA = -1000; with mV = 12000 the result is -1000 × 12000 /
    // 1000000 = -12.
    return static_cast<double>(mA) * mV / 1000000.0;
}

// Lists, in kScanKeys order, each key that readKey returns a record for, with its type string and
// size. A key that does not read is simply left out.
std::vector<SMCController::ScannedKey> SMCController::scanAvailableKeys() const {
    std::vector<ScannedKey> found;
    for (const char* key : kScanKeys) {
        auto record = readKey(key);
        if (record) found.push_back({key, record->typeString(), record->dataSize});
    }
    return found;
}

}  // namespace kelvara::helper
