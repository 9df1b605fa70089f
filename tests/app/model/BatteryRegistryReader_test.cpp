/*
 * Tests how BatteryRegistryReader turns a battery registry dictionary into a BatteryStatus.
 * FixtureIOKit answers registry lookups with fixed entries and fails every service call, so the
 * reader has only the registry data to work from. read calls snapshot at the fixed kNow, and
 * laptop gives a baseline entry that most cases change one key at a time. The tests cover unit
 * conversion, the percentage preference, capacity lookup order, which value kinds count as
 * integers, numbers and flags, adapter details, and the all-or-nothing power telemetry.
 */
#include "app/model/BatteryRegistryReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kelvara::WallTime;
using kelvara::app::BatteryRegistryReader;
using kelvara::app::BatteryStatus;
using kelvara::platform::IOKit;
using kelvara::platform::PropertyDict;
using kelvara::platform::PropertyValue;
namespace platform = kelvara::platform;

namespace {

PropertyValue I(std::int64_t v) { return PropertyValue::integer(v); }
PropertyValue R(double v) { return PropertyValue::real(v); }
PropertyValue B(bool v) { return PropertyValue::boolean(v); }
PropertyValue S(const char* v) { return PropertyValue::string(v); }
PropertyValue D(PropertyDict d) { return PropertyValue::dict(std::move(d)); }

// Hands out fixed registry entries for one class.
class FixtureIOKit final : public IOKit {
public:
    // Returned in order for any class asked; askedFor keeps the last class name so a test can
    // check the lookup.
    std::vector<PropertyDict> entries;
    std::string askedFor;

    // Opening fails with not-found and struct calls fail with not-open, so the reader cannot get
    // data any other way.
    platform::kern_return_t serviceOpen(const std::string&, std::uint32_t, platform::io_connect_t*) override {
        return platform::kIOReturnNotFound;
    }
    platform::kern_return_t serviceClose(platform::io_connect_t) override { return platform::kIOReturnSuccess; }
    platform::kern_return_t callStructMethod(platform::io_connect_t, std::uint32_t, const void*, std::size_t, void*,
                                             std::size_t*) override {
        return platform::kIOReturnNotOpen;
    }
    std::vector<PropertyDict> matchingEntryProperties(const std::string& serviceClass) override {
        askedFor = serviceClass;
        return entries;
    }
};

// A fixed time lets the power sample time be compared exactly.
const WallTime kNow = WallTime(std::chrono::seconds(1'700'000'000));

// hardware picks the raw capacity percentage over the reported one, as the percentage test shows.
BatteryStatus read(const PropertyDict& props, bool hardware = false) {
    return BatteryRegistryReader::snapshot(props, hardware, kNow);
}

// Capacities sit inside BatteryData, so full charge 4000 over design 5000 gives the 80 % health;
// AvgTimeToFull 65535 is mapped to no estimate.
PropertyDict laptop() {
    return {
        {"DeviceName", S("bq40z651")},
        {"Serial", S("F8Y1234")},
        {"BatteryData", D({{"FullChargeCapacity", I(4000)},
                           {"DesignCapacity", I(5000)},
                           {"RemainingCapacity", I(3000)},
                           {"NominalChargeCapacity", I(4100)}})},
        {"CurrentCapacity", I(80)},
        {"CycleCount", I(120)},
        {"Temperature", I(3125)},
        {"Voltage", I(12480)},
        {"Amperage", I(-850)},
        {"IsCharging", B(false)},
        {"ExternalConnected", B(true)},
        {"FullyCharged", I(0)},
        {"AvgTimeToFull", I(65535)},
        {"AvgTimeToEmpty", I(95)},
    };
}

}  // namespace

TEST(BatteryRegistryReader, NoBatteryEntryGivesNoSnapshot) {
    FixtureIOKit iokit;
    // No entries give no status, and the lookup asks for the AppleSmartBattery class.
    EXPECT_FALSE(BatteryRegistryReader::readFromIOKit(iokit, true, kNow).has_value());
    EXPECT_EQ(iokit.askedFor, "AppleSmartBattery");
    iokit.entries = {laptop(), {}};
    // With two entries the first one, the laptop, supplies the status; the empty second entry does
    // not.
    auto status = BatteryRegistryReader::readFromIOKit(iokit, true, kNow);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->deviceName, "bq40z651");
}

TEST(BatteryRegistryReader, MapsTheEntryWithUnitsAndDefaults) {
    BatteryStatus s = read(laptop());
    EXPECT_EQ(s.serialNumber, "F8Y1234");
    EXPECT_EQ(s.manufacturer, "");
    EXPECT_EQ(s.maxCapacity, 4000);
    EXPECT_EQ(s.designCapacity, 5000);
    // The current capacity comes from BatteryData's RemainingCapacity (3000), not the top-level
    // CurrentCapacity of 80.
    EXPECT_EQ(s.currentCapacity, 3000);
    EXPECT_EQ(s.nominalCapacity, 4100);
    EXPECT_DOUBLE_EQ(s.healthPercentage, 80);
    EXPECT_EQ(s.cycleCount, 120);
    // Without a design cycle key the count defaults to 1000.
    EXPECT_EQ(s.designCycleCount, 1000);
    // Temperature 3125 gives 31.25 and voltage 12480 gives 12.48, each divided by 100 and 1000.
    EXPECT_DOUBLE_EQ(s.temperature, 31.25);
    EXPECT_DOUBLE_EQ(s.voltage, 12.48);
    EXPECT_EQ(s.amperage, -850);
    EXPECT_TRUE(s.isPluggedIn);
    EXPECT_FALSE(s.isCharging);
    EXPECT_FALSE(s.isFullyCharged);
    EXPECT_EQ(s.timeToFull, 0);  // 65535: no estimate
    EXPECT_EQ(s.timeToEmpty, 95);
    EXPECT_EQ(s.adapterWattage, 0);
    EXPECT_FALSE(s.hasLivePowerTelemetry);
    EXPECT_EQ(s.power, 0);  // left to the caller
}

TEST(BatteryRegistryReader, PercentagesFollowThePreferenceAndTheCapacities) {
    PropertyDict raw = {{"CurrentCapacity", I(80)},
                        {"AppleRawCurrentCapacity", I(3000)},
                        {"AppleRawMaxCapacity", I(4000)}};
    BatteryStatus on = read(raw, true);
    // With the preference on, 3000 / 4000 gives 75 %, while the reported CurrentCapacity stays in
    // macOSPercentage as 80.
    EXPECT_DOUBLE_EQ(on.percentage, 75);
    EXPECT_DOUBLE_EQ(on.macOSPercentage, 80);
    EXPECT_DOUBLE_EQ(read(raw, false).percentage, 80);

    raw["AppleRawMaxCapacity"] = I(0);
    // A zero raw maximum leaves the hardware percentage at 0, and the displayed percentage falls
    // back to the reported 80 even with the preference on.
    BatteryStatus noMax = read(raw, true);
    EXPECT_EQ(noMax.hardwarePercentage, 0);
    EXPECT_EQ(noMax.healthPercentage, 0);
    EXPECT_DOUBLE_EQ(noMax.percentage, 80);
}

TEST(BatteryRegistryReader, CapacityLookupOrderSkipsMissingAndMistypedKeys) {
    // Without BatteryData the raw key comes before the top-level key of the same name.
    EXPECT_EQ(read({{"AppleRawMaxCapacity", I(4500)}, {"FullChargeCapacity", I(95)}}).maxCapacity, 4500);
    // A BatteryData that is not a dictionary is skipped, so the top-level key is used.
    EXPECT_EQ(read({{"BatteryData", S("junk")}, {"FullChargeCapacity", I(95)}}).maxCapacity, 95);
    // A text value inside BatteryData is skipped and the lookup falls through to the raw key.
    EXPECT_EQ(read({{"BatteryData", D({{"FullChargeCapacity", S("4000")}})}, {"AppleRawMaxCapacity", I(4400)}})
                  .maxCapacity,
              4400);
    // A whole real counts as an integer capacity.
    EXPECT_EQ(read({{"BatteryData", D({{"FullChargeCapacity", R(4000.0)}})}}).maxCapacity, 4000);
}

TEST(BatteryRegistryReader, ValueKinds) {
    struct Case {
        const char* name;
        PropertyValue value;
        std::optional<std::int64_t> integer;
        std::optional<double> number;
        std::optional<bool> flag;
    };
    // integerValue takes integers and whole reals that fit in 64 bits, so 2^63 is rejected.
    // numericValue takes integers and reals, NaN included, but not booleans or text. flagValue
    // takes booleans and numbers equal to 0 or 1.
    const Case cases[] = {
        {"integer", I(96), 96, 96.0, std::nullopt},
        {"whole real", R(96.0), 96, 96.0, std::nullopt},
        {"fractional real", R(96.5), std::nullopt, 96.5, std::nullopt},
        {"2^63 as real", R(9223372036854775808.0), std::nullopt, 9223372036854775808.0, std::nullopt},
        {"NaN", R(std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt, std::nullopt},
        {"one", I(1), 1, 1.0, true},
        {"zero real", R(0.0), 0, 0.0, false},
        {"boolean", B(true), std::nullopt, std::nullopt, true},
        {"text", S("1"), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryRegistryReader::integerValue(&c.value), c.integer) << c.name;
        auto n = BatteryRegistryReader::numericValue(&c.value);
        // NaN never equals itself, so this case checks only that a NaN came back.
        if (c.value.isReal() && std::isnan(*c.value.asReal())) {
            EXPECT_TRUE(n && std::isnan(*n)) << c.name;  // a number all the same
        } else {
            EXPECT_EQ(n, c.number) << c.name;
        }
        EXPECT_EQ(BatteryRegistryReader::flagValue(&c.value), c.flag) << c.name;
    }
    EXPECT_FALSE(BatteryRegistryReader::numericValue(nullptr).has_value());
}

TEST(BatteryRegistryReader, Adapter) {
    struct Case {
        const char* name;
        PropertyDict adapter;
        std::int64_t watts;
        double volts, amps;
    };
    // Watts are accepted only as a whole number. AdapterVoltage in mV becomes volts (20000 gives
    // 20) and Current in mA becomes amps (4800 gives 4.8). A present zero AdapterVoltage stays 0,
    // and only a missing or mistyped one falls back to Voltage.
    const Case cases[] = {
        {"whole watts as real", {{"Watts", R(96.0)}, {"AdapterVoltage", I(20000)}, {"Current", I(4800)}}, 96, 20,
         4.8},
        {"fractional watts", {{"Watts", R(96.5)}}, 0, 0, 0},
        {"zero adapter voltage does not fall back", {{"AdapterVoltage", I(0)}, {"Voltage", I(20000)}}, 0, 0, 0},
        {"missing adapter voltage falls back", {{"Voltage", I(15000)}}, 0, 15, 0},
        {"mistyped adapter voltage falls back", {{"AdapterVoltage", S("20V")}, {"Voltage", R(9000.0)}}, 0, 9, 0},
        {"negative current is not stored", {{"Current", I(-100)}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        PropertyDict p = laptop();
        p["AdapterDetails"] = D(c.adapter);
        BatteryStatus s = read(p);
        EXPECT_EQ(s.adapterWattage, c.watts) << c.name;
        EXPECT_DOUBLE_EQ(s.adapterVoltage, c.volts) << c.name;
        EXPECT_DOUBLE_EQ(s.adapterCurrent, c.amps) << c.name;
    }
    PropertyDict p = laptop();
    p["AdapterDetails"] = D({{"Watts", I(140)}, {"Description", S("pd charger")}});
    EXPECT_EQ(read(p).adapterDescription, "pd charger");
    // An AdapterDetails that is not a dictionary is ignored entirely.
    p["AdapterDetails"] = I(140);
    EXPECT_EQ(read(p).adapterWattage, 0);
}

TEST(BatteryRegistryReader, PowerTelemetryIsAllOrNothing) {
    struct Case {
        const char* name;
        PropertyDict telemetry;
        bool live;
        double in, load, battery, voltsIn;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Telemetry is live only when all three power figures are numeric and in range, each in mW:
    // SystemPowerIn not negative, SystemLoad at most 1000000 and BatteryPower no lower than
    // -500000. Then each is divided by 1000 and the sample is stamped with kNow. SystemVoltageIn
    // is read on its own and kept when non-zero, as the out-of-range load case shows.
    const Case cases[] = {
        {"all three",
         {{"SystemPowerIn", I(60000)}, {"SystemLoad", I(15000)}, {"BatteryPower", I(-45000)},
          {"SystemVoltageIn", I(20000)}},
         true, 60, 15, -45, 20},
        {"load out of range keeps voltage",
         {{"SystemPowerIn", I(60000)}, {"SystemLoad", I(2000000)}, {"BatteryPower", I(0)},
          {"SystemVoltageIn", I(20000)}},
         false, 0, 0, 0, 20},
        {"one missing", {{"SystemPowerIn", I(60000)}, {"SystemLoad", I(15000)}}, false, 0, 0, 0, 0},
        {"negative input", {{"SystemPowerIn", I(-1)}, {"SystemLoad", I(15000)}, {"BatteryPower", I(0)}}, false, 0, 0, 0,
         0},
        {"battery beyond 500 W",
         {{"SystemPowerIn", I(0)}, {"SystemLoad", I(15000)}, {"BatteryPower", I(-500001)}}, false, 0, 0, 0, 0},
        {"battery at the bound, reals",
         {{"SystemPowerIn", R(0.0)}, {"SystemLoad", R(1000000.0)}, {"BatteryPower", R(-500000.0)}}, true, 0, 1000,
         -500, 0},
        {"infinite load", {{"SystemPowerIn", I(0)}, {"SystemLoad", R(inf)}, {"BatteryPower", I(0)}}, false, 0, 0, 0, 0},
        {"text figure", {{"SystemPowerIn", S("1")}, {"SystemLoad", I(1)}, {"BatteryPower", I(1)}}, false, 0, 0, 0, 0},
        {"zero input voltage ignored", {{"SystemVoltageIn", I(0)}}, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        PropertyDict p = laptop();
        p["PowerTelemetryData"] = D(c.telemetry);
        BatteryStatus s = read(p);
        EXPECT_EQ(s.hasLivePowerTelemetry, c.live) << c.name;
        EXPECT_EQ(s.powerSampleAt.has_value(), c.live) << c.name;
        if (c.live) {
            EXPECT_EQ(*s.powerSampleAt, kNow) << c.name;
        }
        EXPECT_DOUBLE_EQ(s.adapterInputPower, c.in) << c.name;
        EXPECT_DOUBLE_EQ(s.systemLoadPower, c.load) << c.name;
        EXPECT_DOUBLE_EQ(s.batteryChargePower, c.battery) << c.name;
        EXPECT_DOUBLE_EQ(s.adapterInputVoltage, c.voltsIn) << c.name;
    }
}

TEST(BatteryRegistryReader, FlagsAndEstimatesAcceptOnlyTheirKinds) {
    PropertyDict p = laptop();
    // An integer 1 counts as a charging flag.
    p["IsCharging"] = I(1);
    p["ExternalConnected"] = I(2);   // not a flag: stays false
    // Text is not a flag, so the status stays not fully charged.
    p["FullyCharged"] = S("true");
    // A whole real is accepted as a time estimate.
    p["AvgTimeToFull"] = R(42.0);
    // 65535 means no estimate and becomes 0 minutes.
    p["AvgTimeToEmpty"] = I(65535);
    // This key replaces the default design cycle count of 1000.
    p["DesignCycleCount9C"] = I(1500);
    BatteryStatus s = read(p);
    EXPECT_TRUE(s.isCharging);
    EXPECT_FALSE(s.isPluggedIn);
    EXPECT_FALSE(s.isFullyCharged);
    EXPECT_EQ(s.timeToFull, 42);
    EXPECT_EQ(s.timeToEmpty, 0);
    EXPECT_EQ(s.designCycleCount, 1500);
}
