/*
 * Checks that a simulated Machine answers registry, SMC, sysctl and status queries the way their
 * readers expect. Each test builds a Machine from a profile, and sometimes options, then reads
 * "AppleSmartBattery" and other entries as property dictionaries. It compares their kinds and
 * values with batteryState(), smcKey() and status(). The last test pins an ordering: after
 * setSystemLoad the SMC key moves at once, while the registry power figures wait until step() has
 * covered kRegistryPowerInterval or the adapter is plugged or unplugged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>

#include "sim/Machine.h"

using namespace kelvara;
using namespace kelvara::sim;
using platform::PropertyValue;
using Kind = PropertyValue::Kind;

namespace {

// Looks up a key and falls back to a static "<missing>" string value when it is absent, so callers
// never dereference end(). The returned reference stays valid because it points either into d or
// at the function-local static.
const PropertyValue& prop(const platform::PropertyDict& d, const std::string& key) {
    static const PropertyValue missing = PropertyValue::string("<missing>");
    auto it = d.find(key);
    return it == d.end() ? missing : it->second;
}

}  // namespace

TEST(MachineRegistry, BatteryEntryHasTheKindsTheReaderExpects) {
    // The 40 given here is the percentage that CurrentCapacity must report further down.
    Machine m(MachineProfile::appleSiliconSequoia(), Machine::Options{true, 40, true});
    auto entries = m.registryEntries("AppleSmartBattery");
    ASSERT_EQ(entries.size(), 1u);
    const auto& p = entries[0];
    const std::pair<const char*, Kind> top[] = {
        {"DeviceName", Kind::String},          {"Serial", Kind::String},
        {"AppleRawMaxCapacity", Kind::Integer}, {"AppleRawCurrentCapacity", Kind::Integer},
        {"DesignCapacity", Kind::Integer},     {"NominalChargeCapacity", Kind::Integer},
        {"CurrentCapacity", Kind::Integer},    {"CycleCount", Kind::Integer},
        {"DesignCycleCount9C", Kind::Integer}, {"Temperature", Kind::Integer},
        {"Voltage", Kind::Integer},            {"Amperage", Kind::Integer},
        {"IsCharging", Kind::Boolean},         {"ExternalConnected", Kind::Boolean},
        {"FullyCharged", Kind::Boolean},       {"AvgTimeToFull", Kind::Integer},
        {"AvgTimeToEmpty", Kind::Integer},     {"BatteryData", Kind::Dict},
        {"AdapterDetails", Kind::Dict},        {"PowerTelemetryData", Kind::Dict},
    };
    // Each key is streamed into the failure message, so a wrong kind names its property.
    for (auto [key, kind] : top) EXPECT_EQ(prop(p, key).kind(), kind) << key;
    for (const char* key : {"FullChargeCapacity", "DesignCapacity", "RemainingCapacity", "NominalChargeCapacity"}) {
        // ASSERT rather than EXPECT, so a missing nested key stops the test before the null result
        // of find is dereferenced on the next line.
        ASSERT_NE(p.at("BatteryData").find(key), nullptr) << key;
        EXPECT_TRUE(p.at("BatteryData").find(key)->isInteger()) << key;
    }
    for (const char* key : {"Watts", "AdapterVoltage", "Current"}) {
        EXPECT_TRUE(p.at("AdapterDetails").find(key)->isInteger()) << key;
    }
    EXPECT_TRUE(p.at("AdapterDetails").find("Description")->isString());
    for (const char* key : {"SystemPowerIn", "SystemLoad", "BatteryPower", "SystemVoltageIn"}) {
        EXPECT_TRUE(p.at("PowerTelemetryData").find(key)->isInteger()) << key;
    }

    // Units: mAh, percent, centi-degrees, mV, mA, mW.
    auto st = m.batteryState();
    // The raw figures below are integers converted from batteryState(), and a tolerance of 1
    // absorbs the rounding. For example, 12.3456 V becomes 12346 mV, and 31.25 °C becomes 3125
    // centi-degrees.
    EXPECT_EQ(*prop(p, "CurrentCapacity").asInteger(), 40);
    EXPECT_NEAR(*prop(p, "AppleRawCurrentCapacity").asInteger(), st.levelMah, 1);
    EXPECT_NEAR(*prop(p, "Temperature").asInteger(), st.temperatureC * 100, 1);
    EXPECT_NEAR(*prop(p, "Voltage").asInteger(), st.voltage * 1000, 1);
    EXPECT_NEAR(*prop(p, "Amperage").asInteger(), st.amperageMa, 1);
    // Positive amperage means charging here; the unplugged test expects it below zero.
    EXPECT_GT(*prop(p, "Amperage").asInteger(), 0);
    EXPECT_NEAR(*p.at("PowerTelemetryData").find("BatteryPower")->asInteger(), st.batteryWatts * 1000, 1);
    EXPECT_TRUE(*prop(p, "IsCharging").asBoolean());
    // 65535 marks the estimate that does not apply in the current direction: while charging only
    // time-to-empty carries it, and on battery only time-to-full.
    EXPECT_NE(*prop(p, "AvgTimeToFull").asInteger(), 65535);
    EXPECT_EQ(*prop(p, "AvgTimeToEmpty").asInteger(), 65535);
}

TEST(MachineRegistry, EstimatesAndAdapterFollowThePowerState) {
    // A default Machine uses the "apple-silicon-15" profile, as the sysctl test checks, and has a
    // battery.
    Machine m;
    m.setAdapterConnected(false);
    auto p = m.registryEntries("AppleSmartBattery").at(0);
    EXPECT_FALSE(*prop(p, "ExternalConnected").asBoolean());
    EXPECT_EQ(*prop(p, "AvgTimeToFull").asInteger(), 65535);
    EXPECT_NE(*prop(p, "AvgTimeToEmpty").asInteger(), 65535);
    // Once the adapter is unplugged, the AdapterDetails dict loses its Watts key, so find returns
    // null.
    EXPECT_EQ(p.at("AdapterDetails").find("Watts"), nullptr);
    EXPECT_LT(*prop(p, "Amperage").asInteger(), 0);
}

TEST(MachineRegistry, MachineWithoutBatteryHasNoBatteryEntryButAnSmc) {
    Machine m(MachineProfile::appleSiliconSequoia(), Machine::Options{false, 0, true});
    EXPECT_TRUE(m.registryEntries("AppleSmartBattery").empty());
    EXPECT_EQ(m.registryEntries("AppleSMC").size(), 1u);
    // Without a battery the SMC entry still exists, but battery keys such as B0RM have no value
    // and no IOPMPowerSource entry is listed.
    EXPECT_FALSE(m.smcKey("B0RM").has_value());
    EXPECT_FALSE(m.status().hasBattery);
    EXPECT_TRUE(m.registryEntries("IOPMPowerSource").empty());
}

TEST(MachineRegistry, IntelHasNoRegistryPowerTelemetry) {
    Machine m(MachineProfile::intel());
    auto p = m.registryEntries("AppleSmartBattery").at(0);
    // On the Intel profile the key is left out entirely, not present as an empty dict.
    EXPECT_EQ(p.count("PowerTelemetryData"), 0u);
}

TEST(MachineProfiles, AnswerSysctlValues) {
    struct Case {
        MachineProfile profile;
        const char* machine;
        const char* version;
        // nullopt means sysctlInt gives no answer for the key on that profile.
        std::optional<std::int64_t> arm64;
    };
    const Case cases[] = {
        {MachineProfile::appleSiliconSequoia(), "arm64", "15.5", 1},
        {MachineProfile::appleSiliconTahoe(), "arm64", "26.4", 1},
        {MachineProfile::intel(), "x86_64", "14.7", std::nullopt},
    };
    for (const auto& c : cases) {
        Machine m(c.profile);
        EXPECT_EQ(m.sysctlString("hw.machine"), c.machine);
        EXPECT_EQ(m.sysctlString("hw.model"), c.profile.model);
        EXPECT_EQ(m.sysctlString("kern.osproductversion"), c.version);
        EXPECT_EQ(m.sysctlInt("hw.optional.arm64"), c.arm64);
        // Lookups are typed: an integer-valued key read as a string yields nullopt.
        EXPECT_EQ(m.sysctlString("hw.optional.arm64"), std::nullopt);
        EXPECT_EQ(MachineProfile::byName(c.profile.name)->model, c.profile.model);
    }
    EXPECT_EQ(Machine().profile().name, "apple-silicon-15");
    // An unknown profile name gives an empty result rather than a default profile.
    EXPECT_FALSE(MachineProfile::byName("powerpc"));
}

TEST(MachineStatus, JsonRoundTrips) {
    Machine m;
    m.closeLid();
    auto st = m.status();
    // The comparison is made on re-serialised JSON, so every field toJson writes must survive
    // fromJson.
    auto back = MachineStatus::fromJson(st.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), st.toJson());
    EXPECT_TRUE(back->lidClosed);
    EXPECT_EQ(st.toJson()["profile"], "apple-silicon-15");
    // A profile field of the wrong JSON type makes fromJson fail instead of being coerced.
    EXPECT_FALSE(MachineStatus::fromJson(nlohmann::json{{"profile", 3}}));
}

TEST(MachineRegistry, PowerFiguresLagTheSMCUntilTheirNextRefreshOrAPlugChange) {
    Machine m(MachineProfile::appleSiliconSequoia(), Machine::Options{true, 40, true});
    auto registryLoad = [&] {
        return m.registryEntries("AppleSmartBattery")[0].at("PowerTelemetryData").find("SystemLoad")->asInteger();
    };
    auto smcInput = [&] {
        float watts;
        // Copies the key's raw bytes into a float with memcpy instead of casting the pointer. It
        // reads sizeof(float) bytes from the start of the key's data.
        std::memcpy(&watts, m.smcKey("PDTR")->bytes.data(), sizeof(watts));
        return watts;
    };
    const auto before = registryLoad();
    m.step(seconds(1));
    m.setSystemLoad(30);
    EXPECT_NEAR(smcInput(), m.batteryState().adapterInputWatts, 0.01);  // at once
    EXPECT_EQ(registryLoad(), before);
    // One second plus interval − 1.5 s puts the total at interval − 0.5 s, still short of a
    // refresh. The following 0.5 s reaches the interval exactly.
    m.step(seconds(Machine::kRegistryPowerInterval - 1.5));
    EXPECT_EQ(registryLoad(), before);
    m.step(seconds(0.5));
    // The new load of 30 W appears in milliwatts.
    EXPECT_EQ(registryLoad(), std::optional<std::int64_t>(30000));

    m.setSystemLoad(10);
    m.setAdapterConnected(false);  // a plug change refreshes them at once
    EXPECT_EQ(registryLoad(), std::optional<std::int64_t>(10000));
    const auto telemetry = m.registryEntries("AppleSmartBattery")[0].at("PowerTelemetryData");
    // With the adapter gone, the refreshed input power is 0.
    EXPECT_EQ(telemetry.find("SystemPowerIn")->asInteger(), std::optional<std::int64_t>(0));
}
