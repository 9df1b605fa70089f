/*
 * Tests SMCController's telemetry reads against simulated machines: battery data, plug state,
 * candidate-key walks that skip implausible values, the choice of instant power sources, and the
 * key scan. Overlay keys with explicit SMC types and encoded bytes replace or hide the machine's
 * keys, so each test controls exactly what the controller reads. Expected values come from the
 * simulated machine's own state or profile, so the same assertions hold on every profile. A closed
 * connection must give empty results and make no driver call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SimSmcFixture.h"
#include "helper/SMCController.h"

using namespace kelvara;
using namespace kelvara::helper;
using helper::test::FakeKey;
using helper::test::SimSmc;

namespace {

using Profile = sim::MachineProfile;

// These helpers pair an SMC type name with bytes from the simulator's encoder of that type.
FakeKey key(const char* type, std::vector<std::uint8_t> bytes) { return FakeKey{type, std::move(bytes)}; }
FakeKey fpe2(double v) { return key("fpe2", sim::encodeFpe2(v)); }
FakeKey sp78(double v) { return key("sp78", sim::encodeSp78(v)); }
FakeKey ui16(std::uint16_t v) { return key("ui16", sim::encodeUi16BigEndian(v)); }

// Reads a four-byte key as a little-endian IEEE float. The key must exist and have at least four
// bytes. memcpy moves the assembled bits into the float without aliasing the integer. For example,
// bytes 00 00 80 3F give 1.0f.
float machineFloat(const sim::Machine& m, const char* name) {
    auto k = m.smcKey(name);
    float f;
    std::uint32_t bits = std::uint32_t{k->bytes[0]} | (std::uint32_t{k->bytes[1]} << 8) |
                         (std::uint32_t{k->bytes[2]} << 16) | (std::uint32_t{k->bytes[3]} << 24);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// Checks battery data against the machine's state and profile for each profile. The default
// machine is on the adapter and charging; disabling charging must then read as not charging.
TEST(SMCBatteryTelemetry, ReadsTheMachinesBatteryOnBothProfiles) {
    for (auto profile : {Profile::appleSiliconSequoia(), Profile::intel()}) {
        SCOPED_TRACE(profile.name);
        SimSmc mac(profile);
        mac.machine.setTemperature(31.25);
        ASSERT_TRUE(mac.controller->connect());
        auto state = mac.machine.batteryState();
        SMCBatteryData d = mac.controller->readBatteryData();

        // Remaining capacity is the machine's level rounded to whole mAh.
        EXPECT_EQ(d.remainingCapacity, static_cast<int>(std::lround(state.levelMah)));
        EXPECT_EQ(d.fullChargeCapacity, profile.battery.fullChargeCapacityMah);
        EXPECT_EQ(d.designCapacity, profile.battery.designCapacityMah);
        EXPECT_EQ(d.cycleCount, profile.battery.cycleCount);
        ASSERT_TRUE(d.temperature);
        EXPECT_DOUBLE_EQ(*d.temperature, 31.25);
        ASSERT_TRUE(d.voltage);
        // Voltage may differ from the machine's by up to 1/256 V, the tolerance this test allows.
        EXPECT_NEAR(*d.voltage, state.voltage, 1.0 / 256);
        EXPECT_TRUE(d.isPluggedIn);
        EXPECT_EQ(d.isCharging, true);
        ASSERT_TRUE(d.percentage());
        EXPECT_NEAR(*d.percentage(), state.hardwarePercent(), 0.1);
        // Health is full over design capacity times 100; for example, 4000 over 5000 gives 80.
        EXPECT_NEAR(*d.healthPercentage(), 100.0 * profile.battery.fullChargeCapacityMah /
                                               profile.battery.designCapacityMah, 1e-9);

        mac.controller->disableCharging();
        EXPECT_EQ(mac.controller->readBatteryData().isCharging, false);
    }
}

// For both profiles, with and without the adapter, plug state must come from the adapter. B0AC's
// bytes are chosen so the current suggests the opposite.
TEST(SMCBatteryTelemetry, PlugStateFollowsTheAdapterNotTheBatteryCurrent) {
    for (auto profile : {Profile::appleSiliconSequoia(), Profile::intel()}) {
        for (bool adapter : {true, false}) {
            SCOPED_TRACE(profile.name + (adapter ? " on the adapter" : " on battery"));
            SimSmc mac(profile);
            mac.machine.setAdapterConnected(adapter);
            // A battery at rest on the adapter, and one drawn from without it:
            // the current's low byte says the opposite of the plug.
            mac.overlay().setKey("B0AC", key("si16", adapter ? std::vector<std::uint8_t>{0x00, 0x00}
                                                             : std::vector<std::uint8_t>{0x30, 0xF8}));
            ASSERT_TRUE(mac.controller->connect());
            EXPECT_EQ(mac.controller->isPluggedIn(), adapter);
            EXPECT_EQ(mac.controller->readBatteryData().isPluggedIn, adapter);
        }
    }
}

// Each candidate walk puts implausible values ahead of a plausible one. Temperature skips 0 and
// 120 to take 29.5. Voltage skips 25, 0 and -1 to take 12.5. Remaining capacity skips 0 for 2500.
// Cycle count skips 0 and the hidden BRSC for 77. Charging current skips the hidden B0CH for 1500.
TEST(SMCBatteryTelemetry, CandidateWalksSkipImplausibleValues) {
    SimSmc mac;
    auto& o = mac.overlay();
    o.setKey("TB0T", fpe2(0));
    o.setKey("TB1T", fpe2(120));
    o.setKey("TB2T", fpe2(29.5));
    o.setKey("BV01", sp78(25));
    o.setKey("BV03", sp78(0));
    o.setKey("BB0V", sp78(-1));
    o.setKey("B0VT", sp78(12.5));
    o.setKey("B0RM", ui16(0));
    o.setKey("BRRC", ui16(2500));
    o.setKey("B0CT", ui16(0));
    o.hide("BRSC");
    o.setKey("BCSC", ui16(77));
    o.hide("B0CH");
    o.setKey("BCL1", ui16(1500));
    o.setKey("ACDC", key("ui8 ", {0x00}));  // readable and 0: not plugged in
    ASSERT_TRUE(mac.controller->connect());

    SMCBatteryData d = mac.controller->readBatteryData();
    EXPECT_EQ(d.temperature, 29.5);
    EXPECT_EQ(d.voltage, 12.5);
    EXPECT_EQ(d.remainingCapacity, 2500);
    EXPECT_EQ(d.cycleCount, 77);
    EXPECT_EQ(d.chargingCurrent, 1500.0);
    EXPECT_EQ(d.isPluggedIn, false);

    // TB0T still reads 0, which the walk skips. With every other temperature candidate hidden, no
    // temperature is found.
    for (const char* k : {"TB1T", "TB2T", "TB3T", "Th0H", "Tp0H", "Ts0S"}) o.hide(k);
    EXPECT_EQ(mac.controller->readBatteryTemperature(), std::nullopt);
    o.hide("B0AC");
    o.hide("ACDC");
    // With both plug sources hidden, plug state is unknown rather than false.
    EXPECT_EQ(mac.controller->isPluggedIn(), std::nullopt);
}

// Without connect(), every field is empty or false, the ratios are nullopt, the scan is empty and
// no driver call is made.
TEST(SMCBatteryTelemetry, ClosedConnectionGivesNothing) {
    SimSmc mac;
    SMCBatteryData d = mac.controller->readBatteryData();
    EXPECT_FALSE(d.remainingCapacity || d.fullChargeCapacity || d.designCapacity || d.cycleCount || d.temperature ||
                 d.voltage || d.chargingCurrent || d.dischargingCurrent || d.isPluggedIn || d.isCharging);
    EXPECT_EQ(d.percentage(), std::nullopt);
    EXPECT_EQ(mac.controller->readInstantPowerTelemetry(), std::nullopt);
    EXPECT_TRUE(mac.controller->scanAvailableKeys().empty());
    EXPECT_EQ(mac.overlay().totalCalls(), 0);
}

// Zero capacities give nullopt rather than a division by zero. 2000 of 4000 gives 50, and 4000 of
// 5000 gives 80.
TEST(SMCBatteryData, Ratios) {
    SMCBatteryData d;
    d.remainingCapacity = 2000;
    d.fullChargeCapacity = 0;
    d.designCapacity = 0;
    EXPECT_EQ(d.percentage(), std::nullopt);
    EXPECT_EQ(d.healthPercentage(), std::nullopt);
    d.fullChargeCapacity = 4000;
    d.designCapacity = 5000;
    EXPECT_EQ(d.percentage(), 50.0);
    EXPECT_EQ(d.healthPercentage(), 80.0);
}

// On both profiles, the readings must equal the machine's raw float keys, and input watts and
// volts must be positive.
TEST(SMCInstantPower, FollowsTheMachineOnBothProfiles) {
    for (auto profile : {Profile::appleSiliconSequoia(), Profile::intel()}) {
        SCOPED_TRACE(profile.name);
        SimSmc mac(profile);
        ASSERT_TRUE(mac.controller->connect());
        auto t = mac.controller->readInstantPowerTelemetry();
        ASSERT_TRUE(t);
        // Intel has no PDTR or PDBR: the walk falls through to PSTR and PBAT.
        EXPECT_EQ(t->dcInWatts, machineFloat(mac.machine, "PSTR"));
        EXPECT_EQ(t->batteryWatts, machineFloat(mac.machine, "PBAT"));
        EXPECT_EQ(t->dcInVolts, machineFloat(mac.machine, "VD0R"));
        EXPECT_EQ(t->dcInAmps, machineFloat(mac.machine, "ID0R"));
        EXPECT_GT(t->dcInWatts, 0);
        EXPECT_GT(t->dcInVolts, 0);
    }
}

// Cases show the rules. Input power comes from PDTR, else PSTR. Battery power takes the first
// source above 0.05 W among PDBR, B0AC times B0AV, and PBAT, or the first one present if all are
// small. A missing, negative, NaN or over-500 W input gives nullopt, as does a NaN or over-500 W
// battery value.
TEST(SMCInstantPower, SourceOrderAndPlausibility) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FakeKey b0acMinus730 = key("si16", sim::encodeSi16LittleEndian(-730));
    const FakeKey b0av10V = key("ui16", sim::encodeUi16LittleEndian(10000));
    // Cases fill these fields by position; an empty float hides the key.
    struct Keys {
        std::optional<float> pdtr = {}, pstr = {}, pdbr = {}, pbat = {}, vd0r = {}, id0r = {};
        std::optional<FakeKey> b0ac = {}, b0av = {};
    };
    // An absent Expect means the read must return nullopt.
    struct Expect {
        double in, volts, amps, battery;
    };
    const struct {
        const char* name;
        Keys keys;
        std::optional<Expect> expected;
    } cases[] = {
        {"PSTR stands in for PDTR", {{}, 12.5f, {}, {}, 20, 0.6f}, Expect{12.5, 20, 0.6f, 0}},
        {"first source above 0.05 W", {30, {}, 0.02f, -7.0f, 20, 1.5, b0acMinus730, b0av10V},
         Expect{30, 20, 1.5, -7.3}},
        {"only a small PDBR", {30, {}, 0.02f, {}, 20, 1.5}, Expect{30, 20, 1.5, 0.02f}},
        {"all small: first present", {30, {}, {}, 0.01f, 20, 1.5}, Expect{30, 20, 1.5, 0.01f}},
        {"B0AC not si16: PBAT decides", {30, {}, {}, -7.0f, 20, 1.5, key("ui16", {0x30, 0xF8}), b0av10V},
         Expect{30, 20, 1.5, -7.0}},
        {"current times voltage", {30, {}, {}, {}, 20, 1.5, key("si16", {0x30, 0xF8}), key("ui16", {0x10, 0x2F})},
         Expect{30, 20, 1.5, -24.096}},
        {"voltage out of range", {30, {}, {}, -3.0f, {}, 1.5, b0acMinus730, key("ui16", sim::encodeUi16LittleEndian(4999))},
         Expect{30, 0, 1.5, -3.0}},
        {"VD0R 65 V and ID0R -0.5 A read as 0", {30, {}, -5.0f, {}, 65, -0.5f}, Expect{30, 0, 0, -5.0}},
        {"ID0R 20 A and VD0R NaN read as 0", {30, {}, -5.0f, {}, nan, 20}, Expect{30, 0, 0, -5.0}},
        {"input 500 W is the limit", {500, {}, -5.0f, {}, 20, 1}, Expect{500, 20, 1, -5.0}},
        {"no input key", {{}, {}, -5.0f, {}, 20, 1}, std::nullopt},
        {"negative input", {-1, {}, -5.0f, {}, 20, 1}, std::nullopt},
        {"input above 500 W", {600, {}, -5.0f, {}, 20, 1}, std::nullopt},
        {"input NaN", {nan, {}, -5.0f, {}, 20, 1}, std::nullopt},
        {"battery above 500 W", {30, {}, -501.0f, {}, 20, 1}, std::nullopt},
        {"battery NaN", {30, {}, nan, {}, 20, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimSmc mac;
        auto& o = mac.overlay();
        // Every power key is set or hidden in every case, so no value leaks in from the machine
        // profile.
        auto put = [&](const char* name, const std::optional<float>& v) {
            if (v) {
                o.setFloat(name, *v);
            } else {
                o.hide(name);
            }
        };
        put("PDTR", c.keys.pdtr);
        put("PSTR", c.keys.pstr);
        put("PDBR", c.keys.pdbr);
        put("PBAT", c.keys.pbat);
        put("VD0R", c.keys.vd0r);
        put("ID0R", c.keys.id0r);
        o.setKey("B0AC", c.keys.b0ac);
        o.setKey("B0AV", c.keys.b0av);
        ASSERT_TRUE(mac.controller->connect());
        auto t = mac.controller->readInstantPowerTelemetry();
        ASSERT_EQ(t.has_value(), c.expected.has_value());
        if (!t) continue;
        EXPECT_DOUBLE_EQ(t->dcInWatts, c.expected->in);
        EXPECT_DOUBLE_EQ(t->dcInVolts, c.expected->volts);
        EXPECT_DOUBLE_EQ(t->dcInAmps, c.expected->amps);
        // A tolerance is used because float sources such as 0.02f are not exactly equal to their
        // double values.
        EXPECT_NEAR(t->batteryWatts, c.expected->battery, 1e-6);
    }
}

// On Intel, B0AC is never read, even when the current and voltage keys are plausible; PBAT
// supplies the battery power.
TEST(SMCInstantPower, IntelNeverUsesCurrentTimesVoltage) {
    SimSmc mac(Profile::intel());
    auto& o = mac.overlay();
    o.setKey("B0AC", key("si16", {0x30, 0xF8}));
    o.setKey("B0AV", key("ui16", {0x10, 0x2F}));
    o.setFloat("PBAT", -7.0f);
    ASSERT_TRUE(mac.controller->connect());
    auto t = mac.controller->readInstantPowerTelemetry();
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->batteryWatts, -7.0);
    EXPECT_EQ(o.calls("B0AC"), 0);
}

// The expected list is scanOrder filtered to the keys this machine has, each with its type and
// byte count. The scan must return exactly these keys, in this order.
TEST(SMCKeyScan, ListsTheKeysThisMachineHas) {
    const char* scanOrder[] = {"CH0B", "CH0C", "BC0 ", "CH0I", "CHIE", "TB0T", "TB1T", "TB2T", "TB3T", "Th0H", "Tp0H",
                               "Ts0S", "BV01", "BV03", "BB0V", "B0VT", "B0RM", "BRRC", "B0RC", "BFCL", "BRMC", "B0FC",
                               "BDSC", "B0CT", "BRSC", "BCSC", "B0CH", "BCL1", "B0DC", "BDL1", "B0AC", "ACDC"};
    for (auto profile : {Profile::appleSiliconSequoia(), Profile::appleSiliconTahoe(), Profile::intel()}) {
        SCOPED_TRACE(profile.name);
        SimSmc mac(profile);
        ASSERT_TRUE(mac.controller->connect());
        std::vector<SMCController::ScannedKey> expected;
        for (const char* k : scanOrder) {
            if (auto key = mac.machine.smcKey(k)) {
                // The size is narrowed to uint8 to match ScannedKey's field.
                expected.push_back({k, key->type, static_cast<std::uint8_t>(key->bytes.size())});
            }
        }
        EXPECT_EQ(mac.controller->scanAvailableKeys(), expected);
    }
}
