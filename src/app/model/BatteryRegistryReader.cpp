/*
 * Turns the property dictionary of the battery's registry entry into a BatteryStatus. Small lookup
 * helpers read a key only when it holds the expected kind, so a missing or wrongly typed key
 * leaves that field at its default. Capacities are tried in BatteryData first, then in raw and
 * plain top-level keys. numericValue, integerValue and flagValue interpret the values, and
 * snapshot derives percentages, health and scaled units from what they return.
 */
#include "app/model/BatteryRegistryReader.h"

#include <cmath>

namespace kelvara::app {

using platform::PropertyDict;
using platform::PropertyValue;

namespace {

const PropertyValue* entry(const PropertyDict& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

const PropertyDict* nestedDict(const PropertyDict& dict, const char* key) {
    const PropertyValue* v = entry(dict, key);
    return v ? v->asDict() : nullptr;
}

// The first key holding an integer wins; a key present with another kind is
// passed over.
std::int64_t capacity(const PropertyDict& batteryData, const PropertyDict& top, const char* dataKey,
                      const char* rawKey, const char* topKey) {
    // Example: a BatteryData FullChargeCapacity of 4500 wins even when AppleRawMaxCapacity is also
    // set; with no key holding an integer the result is 0.
    if (auto v = BatteryRegistryReader::integerValue(entry(batteryData, dataKey))) return *v;
    if (auto v = BatteryRegistryReader::integerValue(entry(top, rawKey))) return *v;
    if (auto v = BatteryRegistryReader::integerValue(entry(top, topKey))) return *v;
    return 0;
}

void readText(const PropertyDict& dict, const char* key, std::string& out) {
    const PropertyValue* v = entry(dict, key);
    // A missing or non-string value leaves out unchanged.
    if (const std::string* s = v ? v->asString() : nullptr) out = *s;
}

void readFlag(const PropertyDict& dict, const char* key, bool& out) {
    if (auto f = BatteryRegistryReader::flagValue(entry(dict, key))) out = *f;
}

// 65535 is the system's "no estimate".
void readMinutes(const PropertyDict& dict, const char* key, std::int64_t& out) {
    auto v = BatteryRegistryReader::integerValue(entry(dict, key));
    // A missing or 65535 value leaves out at its prior value.
    if (v && *v != 65535) out = *v;
}

void readAdapter(const PropertyDict& adapter, BatteryStatus& s) {
    s.adapterWattage = BatteryRegistryReader::integerValue(entry(adapter, "Watts")).value_or(0);
    readText(adapter, "Description", s.adapterDescription);
    auto volts = BatteryRegistryReader::numericValue(entry(adapter, "AdapterVoltage"));
    // AdapterVoltage is preferred; Voltage is read only when AdapterVoltage is absent or not
    // numeric.
    if (!volts) volts = BatteryRegistryReader::numericValue(entry(adapter, "Voltage"));
    // Millivolts and milliamps become volts and amps, so 20000 gives 20.0 V. Zero or negative
    // readings leave the fields as they were, and AdapterFigures then falls back on its nominal
    // voltage.
    if (volts && *volts / 1000.0 > 0) s.adapterVoltage = *volts / 1000.0;
    auto amps = BatteryRegistryReader::numericValue(entry(adapter, "Current"));
    if (amps && *amps / 1000.0 > 0) s.adapterCurrent = *amps / 1000.0;
}

void readTelemetry(const PropertyDict& telemetry, WallTime now, BatteryStatus& s) {
    auto in = BatteryRegistryReader::numericValue(entry(telemetry, "SystemPowerIn"));
    auto load = BatteryRegistryReader::numericValue(entry(telemetry, "SystemLoad"));
    auto battery = BatteryRegistryReader::numericValue(entry(telemetry, "BatteryPower"));
    // All three figures or none, so the live power never mixes sources.
    if (in && load && battery && std::isfinite(*in) && *in >= 0 && *in <= 1'000'000 && std::isfinite(*load) &&
        *load >= 0 && *load <= 1'000'000 && std::isfinite(*battery) && std::abs(*battery) <= 500'000) {
        s.adapterInputPower = *in / 1000.0;
        s.systemLoadPower = *load / 1000.0;
        s.batteryChargePower = *battery / 1000.0;
        s.hasLivePowerTelemetry = true;
        s.powerSampleAt = now;
    }
    auto voltsIn = BatteryRegistryReader::numericValue(entry(telemetry, "SystemVoltageIn"));
    // The input voltage is kept whenever it is positive, apart from the all-three rule above.
    if (voltsIn && std::isfinite(*voltsIn) && *voltsIn > 0) s.adapterInputVoltage = *voltsIn / 1000.0;
}

}  // namespace

std::optional<double> BatteryRegistryReader::numericValue(const PropertyValue* value) {
    if (!value) return std::nullopt;
    if (auto i = value->asInteger()) return static_cast<double>(*i);
    if (auto d = value->asReal()) return *d;
    return std::nullopt;
}

std::optional<std::int64_t> BatteryRegistryReader::integerValue(const PropertyValue* value) {
    if (!value) return std::nullopt;
    if (auto i = value->asInteger()) return *i;
    if (auto d = value->asReal()) {
        // 2^63 itself is out of range, so the upper bound is strict.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9223372036854775808.0 &&
            *d < 9223372036854775808.0) {
            return static_cast<std::int64_t>(*d);
        }
    }
    return std::nullopt;
}

std::optional<bool> BatteryRegistryReader::flagValue(const PropertyValue* value) {
    if (!value) return std::nullopt;
    if (auto b = value->asBoolean()) return *b;
    if (auto n = numericValue(value)) {
        // Example: a real 1.0 reads as true, while 2 gives nothing.
        if (*n == 0) return false;
        if (*n == 1) return true;
    }
    return std::nullopt;
}

std::optional<BatteryStatus> BatteryRegistryReader::readFromIOKit(platform::IOKit& iokit,
                                                                  bool useHardwareBatteryPercentage, WallTime now) {
    auto entries = iokit.matchingEntryProperties("AppleSmartBattery");
    // Only the first matching entry is read.
    if (entries.empty()) return std::nullopt;
    return snapshot(entries.front(), useHardwareBatteryPercentage, now);
}

BatteryStatus BatteryRegistryReader::snapshot(const PropertyDict& p, bool useHardwareBatteryPercentage, WallTime now) {
    BatteryStatus s;
    readText(p, "DeviceName", s.deviceName);
    readText(p, "Serial", s.serialNumber);

    // A static empty dictionary lets capacity() look up BatteryData keys unconditionally when that
    // dictionary is missing.
    static const PropertyDict kEmpty;
    const PropertyDict* batteryDataPtr = nestedDict(p, "BatteryData");
    const PropertyDict& data = batteryDataPtr ? *batteryDataPtr : kEmpty;
    s.maxCapacity = capacity(data, p, "FullChargeCapacity", "AppleRawMaxCapacity", "FullChargeCapacity");
    s.designCapacity = capacity(data, p, "DesignCapacity", "AppleRawDesignCapacity", "DesignCapacity");
    s.currentCapacity = capacity(data, p, "RemainingCapacity", "AppleRawCurrentCapacity", "RemainingCapacity");
    s.nominalCapacity =
        capacity(data, p, "NominalChargeCapacity", "AppleRawNominalChargeCapacity", "NominalChargeCapacity");

    if (auto v = integerValue(entry(p, "CurrentCapacity"))) s.macOSPercentage = static_cast<double>(*v);
    if (auto v = integerValue(entry(p, "CycleCount"))) s.cycleCount = *v;
    if (auto v = integerValue(entry(p, "DesignCycleCount9C"))) s.designCycleCount = *v;

    // Example: 3000 of 4500 gives 66.7 %; when either capacity is 0 the hardware percentage keeps
    // its default.
    if (s.maxCapacity > 0 && s.currentCapacity > 0) {
        s.hardwarePercentage =
            static_cast<double>(s.currentCapacity) / static_cast<double>(s.maxCapacity) * 100.0;
    }
    // The hardware figure is used only when it is requested and came out above zero; otherwise the
    // system's CurrentCapacity value is used.
    s.percentage = (useHardwareBatteryPercentage && s.hardwarePercentage > 0) ? s.hardwarePercentage
                                                                              : s.macOSPercentage;
    if (s.maxCapacity > 0 && s.designCapacity > 0) {
        // Example: 4500 full over 5000 design gives 90 % health.
        s.healthPercentage = static_cast<double>(s.maxCapacity) / static_cast<double>(s.designCapacity) * 100.0;
    }

    // Temperature is in hundredths of a degree and voltage in millivolts, so 3050 gives 30.5 and
    // 12600 gives 12.6.
    if (auto v = integerValue(entry(p, "Temperature"))) s.temperature = static_cast<double>(*v) / 100.0;
    if (auto v = integerValue(entry(p, "Voltage"))) s.voltage = static_cast<double>(*v) / 1000.0;
    if (auto v = integerValue(entry(p, "Amperage"))) s.amperage = *v;

    if (const PropertyDict* adapter = nestedDict(p, "AdapterDetails")) readAdapter(*adapter, s);
    if (const PropertyDict* telemetry = nestedDict(p, "PowerTelemetryData")) readTelemetry(*telemetry, now, s);

    // A flag that is missing or not 0/1 keeps the status default.
    readFlag(p, "IsCharging", s.isCharging);
    readFlag(p, "ExternalConnected", s.isPluggedIn);
    readFlag(p, "FullyCharged", s.isFullyCharged);
    readMinutes(p, "AvgTimeToFull", s.timeToFull);
    readMinutes(p, "AvgTimeToEmpty", s.timeToEmpty);
    return s;
}

}  // namespace kelvara::app
