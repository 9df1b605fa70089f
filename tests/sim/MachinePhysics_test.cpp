/*
 * Drives a machine through its driver on a manual executor and checks the battery physics: charge
 * current and taper, charge inhibit and forced discharge, discharge, cycle wear and temperature,
 * the lagging Mac percentage, the MagSafe light, where adapter power goes, and the native charge
 * limit. Time reaches the machine either through ex.advance, which lets the started driver step it
 * at its speed factor, or through direct machine.step calls. SMC keys are written through the test
 * request helper, and each write must return 0.
 */
#include <gtest/gtest.h>

#include "base/ManualExecutor.h"
#include "sim/Machine.h"
#include "sim/MachineDriver.h"
#include "sim/SmcTestBlock.h"

using namespace kelvara;
using namespace kelvara::sim;
using namespace kelvara::sim::testing;

namespace {

// Members are built in declaration order, so ex and machine exist before driver takes references
// to them.
struct Rig {
    explicit Rig(double percent = 50, MachineProfile profile = MachineProfile::appleSiliconSequoia())
        : machine(std::move(profile), Machine::Options{true, percent, true}), driver(machine, ex) {
        // Until started, the driver does not step the machine when the executor advances.
        driver.start();
    }
    void write(const char* key, std::uint8_t v) {
        ASSERT_EQ(call(machine, request(key, 6, 1, {v})).result(), 0) << key;
    }
    ManualExecutor ex;
    Machine machine;
    MachineDriver driver;
};

}  // namespace

TEST(MachinePhysics, ChargesAtTheChargersRateBelowTheTaper) {
    Rig rig(50);
    auto before = rig.machine.batteryState();
    // Current-limited: 0.7 C of the full-charge capacity.
    double expectedMa = 0.7 * before.fullChargeCapacityMah;
    EXPECT_NEAR(before.amperageMa, expectedMa, 1);
    EXPECT_TRUE(before.charging);

    rig.ex.advance(seconds(60));
    auto after = rig.machine.batteryState();
    // The level rises by the current times the hours passed; for example, 2800 mA over 60 s adds
    // 2800 × 60 / 3600 ≈ 46.7 mAh.
    EXPECT_NEAR(after.levelMah - before.levelMah, expectedMa * 60 / 3600, 0.01);
}

TEST(MachinePhysics, SpeedFactorScalesSimulatedTime) {
    Rig rig(20);
    // At speed 60, each executor second is sixty simulated seconds, so the ten seconds below are
    // 600 s and add a sixth of the mA figure in mAh; a negative speed is refused.
    ASSERT_TRUE(rig.driver.setSpeed(60));
    EXPECT_FALSE(rig.driver.setSpeed(-1));
    auto before = rig.machine.batteryState();
    rig.ex.advance(seconds(10));
    EXPECT_NEAR(rig.machine.batteryState().levelMah - before.levelMah, before.amperageMa * 600 / 3600, 0.5);
}

TEST(MachinePhysics, InhibitStopsChargingWhileTheAdapterCarriesTheLoad) {
    Rig rig(50);
    rig.write("CH0B", 2);
    auto before = rig.machine.batteryState();
    EXPECT_FALSE(before.charging);
    EXPECT_NEAR(before.amperageMa, 0, 1);
    // With charging inhibited the battery carries no current, so all the adapter delivers goes to
    // the load.
    EXPECT_NEAR(before.adapterInputWatts, before.loadWatts, 0.01);

    rig.ex.advance(seconds(600));
    // Over ten minutes the level stays put, and the adapter stays connected.
    EXPECT_NEAR(rig.machine.batteryState().levelMah, before.levelMah, 0.01);
    EXPECT_TRUE(rig.machine.status().adapterConnected);

    rig.write("CH0B", 0);
    EXPECT_TRUE(rig.machine.batteryState().charging);
}

TEST(MachinePhysics, ForcedDischargeDrainsWithTheAdapterIn) {
    Rig rig(60);
    rig.write("CH0I", 1);
    auto before = rig.machine.batteryState();
    EXPECT_LT(before.amperageMa, 0);
    // Forced discharge draws nothing from the adapter even though it stays connected, and the ACDC
    // key reads 0.
    EXPECT_NEAR(before.adapterInputWatts, 0, 1e-9);
    rig.ex.advance(seconds(600));
    auto after = rig.machine.batteryState();
    EXPECT_LT(after.levelMah, before.levelMah);
    auto st = rig.machine.status();
    EXPECT_TRUE(st.adapterConnected);
    EXPECT_TRUE(st.dischargeForced);
    EXPECT_EQ(readKey(rig.machine, "ACDC"), std::vector<std::uint8_t>{0});
}

TEST(MachinePhysics, ChargingTapersNearFullAndStopsAt100) {
    Rig low(50);
    Rig high(92);
    // At 92 % the taper keeps the current below half of what the charger gives at 50 %.
    EXPECT_LT(high.machine.batteryState().amperageMa, 0.5 * low.machine.batteryState().amperageMa);

    high.driver.setSpeed(100);
    // At speed 100, 200 executor seconds are 20000 simulated seconds, about 5.6 hours.
    high.ex.advance(seconds(200));  // over five simulated hours
    auto st = high.machine.batteryState();
    EXPECT_DOUBLE_EQ(st.levelMah, st.fullChargeCapacityMah);
    EXPECT_TRUE(st.fullyCharged);
    EXPECT_FALSE(st.charging);
    EXPECT_EQ(st.amperageMa, 0);
    // Once full, charging stops with zero current, the Mac shows 100 and the light turns green.
    EXPECT_EQ(st.macPercent, 100);
    EXPECT_EQ(high.machine.status().magSafeLight, "green");
}

TEST(MachinePhysics, UnpluggedDischargeWearsCyclesAndTemperatureFollowsCurrent) {
    Rig rig(100);
    rig.machine.setAdapterConnected(false);
    rig.machine.setSystemLoad(30);
    rig.machine.setTemperature(25);
    rig.driver.setSpeed(60);
    rig.ex.advance(seconds(10));
    auto st = rig.machine.batteryState();
    EXPECT_LT(st.hardwarePercent(), 100);
    // With the load set to 30 W and 600 simulated seconds, the discharge current is expected to
    // warm the pack by more than a degree above 25 °C.
    EXPECT_GT(st.temperatureC, 26);  // warmed by the current
    int cycles = st.cycleCount;

    // A whole capacity discharged is one cycle.
    rig.machine.setHardwarePercent(100);
    // 600 executor seconds at speed 60 are ten simulated hours, enough for a 30 W load to empty
    // the pack, so the level ends at 0 and one cycle is counted.
    rig.ex.advance(seconds(600));
    EXPECT_EQ(rig.machine.batteryState().cycleCount, cycles + 1);
    EXPECT_DOUBLE_EQ(rig.machine.batteryState().levelMah, 0);

    rig.machine.setSystemLoad(0);
    rig.machine.setTemperature(45);
    rig.ex.advance(seconds(600));
    // With no load and no current, the pack set to 45 °C is expected back within half a degree of
    // 25 °C.
    EXPECT_NEAR(rig.machine.batteryState().temperatureC, 25, 0.5);  // relaxed to ambient
}

TEST(MachinePhysics, MacPercentTrailsTheHardwareLevel) {
    Rig rig(50);
    EXPECT_EQ(rig.machine.batteryState().macPercent, 50);
    rig.machine.setAdapterConnected(false);
    rig.machine.setSystemLoad(300);
    // Stepped directly, without the driver, for exact control of the interval.
    rig.machine.step(seconds(20));
    auto st = rig.machine.batteryState();
    EXPECT_LT(st.hardwarePercent(), 48);
    // The hardware level falls more than two points under 300 W, but the Mac figure moves only one
    // point in these 20 s.
    EXPECT_EQ(st.macPercent, 49);  // one point per 20 s
    rig.machine.setSystemLoad(0);
    rig.machine.step(seconds(600));
    st = rig.machine.batteryState();
    // Given ten unloaded minutes, the Mac figure catches up to within a point of the hardware
    // level.
    EXPECT_NEAR(st.macPercent, st.hardwarePercent(), 1);
}

TEST(MachinePhysics, MagSafeLightFollowsModeAndCharging) {
    Rig rig(50);
    // Charging with MSLE at 0 shows amber; MSLE 1 turns the light off and 2 forces green.
    EXPECT_EQ(rig.machine.status().magSafeLight, "amber");
    rig.write("MSLE", 1);
    EXPECT_EQ(rig.machine.status().magSafeLight, "off");
    rig.write("MSLE", 2);
    EXPECT_EQ(rig.machine.status().magSafeMode, 2);
    EXPECT_EQ(rig.machine.status().magSafeLight, "green");
    rig.write("MSLE", 0);
    rig.write("CH0B", 2);
    // Back at 0 with charging inhibited, the light is green because the battery is not charging.
    EXPECT_EQ(rig.machine.status().magSafeLight, "green");
    rig.machine.setAdapterConnected(false);
    EXPECT_EQ(rig.machine.status().magSafeLight, "off");
    // The Intel profile has no MagSafe light at all.
    EXPECT_EQ(Machine(MachineProfile::intel()).status().magSafeLight, "none");
}

TEST(MachinePhysics, AdapterInputIsTheLoadPlusTheBatterysPowerAndNeverMoreThanTheAdapterGives) {
    struct Case {
        const char* name;
        double percent;
        double loadWatts;
        bool adapter;
    };
    // At 50 %, 8 W leaves room for the charger's full rate, 60 W leaves charging only what the
    // load spares, and 90 W is more than the adapter gives.
    const Case cases[] = {
        {"charging at the charger's rate", 50, 8, true},
        {"charging on what the load leaves", 50, 60, true},
        {"adapter short of the load", 50, 90, true},
        {"on battery", 50, 20, false},
    };
    for (const auto& c : cases) {
        Rig rig(c.percent);
        rig.machine.setAdapterConnected(c.adapter);
        rig.machine.setSystemLoad(c.loadWatts);
        rig.ex.advance(seconds(5));
        const auto s = rig.machine.batteryState();
        // Plugged in, adapter input is the load plus what the battery takes; unplugged it is zero.
        const double input = c.adapter ? s.loadWatts + s.batteryWatts : 0;
        EXPECT_NEAR(s.adapterInputWatts, input, 0.01) << c.name;  // the step's last level moves the voltage a little
        // Even when the load exceeds it, the input never rises above the adapter's rated watts.
        EXPECT_LE(s.adapterInputWatts, rig.machine.powerInputs().adapterWatts + 1e-6) << c.name;
        if (!c.adapter) {
            // On battery, the battery supplies the whole load, so its watts are the load negated.
            EXPECT_NEAR(-s.batteryWatts, c.loadWatts, 0.01) << c.name;
        }
    }
}

TEST(MachinePhysics, TheNativeLimitStopsChargingAtItsLevelWithoutAnSmcWrite) {
    Rig rig(75, MachineProfile::appleSiliconTahoe());
    auto setLimit = [&](int limit, std::uint64_t state) {
        // The lambda returns true to report that it changed the state.
        rig.machine.smartCharge().update([&](SmartChargeState& s) {
            s.limit = static_cast<std::uint8_t>(limit);
            s.mclState = state;
            return true;
        });
    };
    setLimit(80, 1);
    ASSERT_TRUE(rig.driver.setSpeed(60));
    // At speed 60, 120 executor seconds are two simulated hours, ample to bring 75 % up to the 80
    // % limit.
    rig.ex.advance(seconds(120));
    auto held = rig.machine.status();
    // The level must stop at exactly 80 %, not overshoot by the last step's charge.
    EXPECT_NEAR(held.hardwarePercent, 80.0, 0.01) << "stopped at the limit, not a step later";
    EXPECT_FALSE(held.charging);
    // Held by the native limit, which is distinct from an SMC charge inhibit, and the status text
    // says so.
    EXPECT_TRUE(held.heldAtNativeLimit);
    EXPECT_FALSE(held.chargeInhibited);
    EXPECT_NE(held.toText().find("held at the native limit"), std::string::npos);

    // Resumes only once the level is a little below the limit.
    rig.machine.setHardwarePercent(79);
    EXPECT_FALSE(rig.machine.status().charging);
    rig.machine.setHardwarePercent(78);
    // Charging resumes only at 78 %, two points under the limit; 79 % still holds.
    EXPECT_TRUE(rig.machine.status().charging);

    // Switched off, or lifted to 100, the firmware charges on.
    for (auto [limit, state] : {std::pair<int, std::uint64_t>{80, 0}, {100, 1}}) {
        rig.machine.setHardwarePercent(80);
        setLimit(limit, state);
        // One executor second lets the driver step with the new setting before the check.
        rig.ex.advance(seconds(1));
        EXPECT_TRUE(rig.machine.status().charging) << limit << " " << state;
        EXPECT_FALSE(rig.machine.status().heldAtNativeLimit);
    }
}
