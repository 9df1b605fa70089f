/*
 * Checks BatteryStatus snapshot comparison, its defaults and its remaining-time texts. isDifferent
 * is driven through a table of single-field edits, each applied to a copy of one populated
 * snapshot and checked in both directions, so a tolerance that holds only one way fails. Further
 * tests cover figures that count only with a breakdown, element-wise comparison of lists, and a
 * NaN level. The time texts are checked in both the menu bar and Chinese forms, built from the
 * plug, charging and minute fields.
 */
#include "app/model/BatteryStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using kelvara::app::BatteryStatus;
using kelvara::app::PowerChannelReading;
using kelvara::app::TypeCPortInfo;

namespace {

// Used both to show that a NaN adapter figure does not count as a change and that a NaN level
// makes every comparison differ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the isDifferent table holds a label for failure output, an edit applied to a copy of
// base(), and whether that edit must count as a change.
struct DiffCase {
    const char* name;
    std::function<void(BatteryStatus&)> change;
    bool different;
};

// Puts nonzero values in the compared fields, so each tolerance is measured from a realistic
// baseline rather than from zero; percentage and macOSPercentage are set together.
BatteryStatus base() {
    BatteryStatus s;
    s.percentage = s.macOSPercentage = 80;
    s.hardwarePercentage = 79.5;
    s.voltage = 12.5;
    s.power = -10;
    s.temperature = 30;
    s.adapterInputPower = 60;
    s.systemLoadPower = 20;
    s.batteryChargePower = 10;
    return s;
}

}  // namespace

// Offsets sit just inside or just past each tolerance. Values such as 10.0625 and 30.5 are
// binary-exact, so differences like 10.0625 - 10 are computed with no rounding. The "exactly 0.5"
// row therefore really tests a difference equal to the tolerance, which must not count.
TEST(BatteryStatus, IsDifferentAppliesEachToleranceStrictly) {
    const DiffCase cases[] = {
        {"timestamp only", [](BatteryStatus& s) { s.timestamp += std::chrono::hours(1); }, false},
        {"not-compared fields",
         [](BatteryStatus& s) {
             s.deviceName = "x";
             s.serialNumber = "y";
             s.designCapacity = 1;
             s.nominalCapacity = 2;
             s.healthPercentage = 50;
             s.designCycleCount = 3;
             s.adapterDescription = "z";
             s.adapterInputVoltage = 20;
             s.adapterVoltage = 20;
             s.adapterCurrent = 3;
             s.powerSampleAt = s.timestamp;
             s.powerBreakdownSampleAt = s.timestamp;
             s.powerChannelsSampleAt = s.timestamp;
         },
         false},
        {"percentage", [](BatteryStatus& s) { s.percentage = 80.0001; }, true},
        {"hardware percentage", [](BatteryStatus& s) { s.hardwarePercentage = 79.6; }, true},
        {"supplying flag", [](BatteryStatus& s) { s.isBatterySupplyingSystem = true; }, true},
        {"voltage 0.005", [](BatteryStatus& s) { s.voltage += 0.005; }, false},
        {"voltage 0.02", [](BatteryStatus& s) { s.voltage += 0.02; }, true},
        {"power 0.0625", [](BatteryStatus& s) { s.power = -10.0625; }, false},
        {"power 0.15", [](BatteryStatus& s) { s.power -= 0.15; }, true},
        {"amperage 1 mA", [](BatteryStatus& s) { s.amperage = 1; }, true},
        {"adapter watts", [](BatteryStatus& s) { s.adapterWattage = 96; }, true},
        {"system load 0.05", [](BatteryStatus& s) { s.systemLoadPower += 0.05; }, false},
        {"battery power 0.2", [](BatteryStatus& s) { s.batteryChargePower += 0.2; }, true},
        {"adapter input NaN", [](BatteryStatus& s) { s.adapterInputPower = kNaN; }, false},
        {"temperature exactly 0.5", [](BatteryStatus& s) { s.temperature = 30.5; }, false},
        {"temperature 0.6", [](BatteryStatus& s) { s.temperature = 30.6; }, true},
        {"breakdown figures without breakdown",
         [](BatteryStatus& s) {
             s.displayPower = 5;
             s.socPower = 5;
             s.otherPower = 5;
             s.usbPower = 5;
         },
         false},
        {"channels", [](BatteryStatus& s) { s.powerChannels.push_back(PowerChannelReading{}); }, true},
        {"estimated flag", [](BatteryStatus& s) { s.powerBreakdownIsEstimated = true; }, true},
        {"time to empty", [](BatteryStatus& s) { s.timeToEmpty = 1; }, true},
        {"cycle count", [](BatteryStatus& s) { s.cycleCount = 1; }, true},
        {"ports", [](BatteryStatus& s) { s.typeCPorts.push_back(TypeCPortInfo{}); }, true},
    };
    // a is const and each case edits a fresh copy, so one row's edit cannot leak into the next.
    const BatteryStatus a = base();
    for (const auto& c : cases) {
        BatteryStatus b = a;
        c.change(b);
        EXPECT_EQ(a.isDifferent(b), c.different) << c.name;
        // The reversed call catches a check that only works one way, such as a NaN handled on one
        // side only.
        EXPECT_EQ(b.isDifferent(a), c.different) << c.name << " (reversed)";
    }
}

// With hasPowerBreakdown set, socPower is compared: a 0.0625 W step stays within the tolerance and
// a 0.125 W step exceeds it. Both are exact binary offsets from 3.
TEST(BatteryStatus, BreakdownFiguresCountOnlyWithABreakdown) {
    BatteryStatus a = base();
    a.hasPowerBreakdown = true;
    a.socPower = 3;
    BatteryStatus b = a;
    b.socPower = 3.0625;
    EXPECT_FALSE(a.isDifferent(b));
    b.socPower = 3.125;
    EXPECT_TRUE(a.isDifferent(b));
}

// Lists are compared field by field in every element. A change to a note string, or to one power
// option's isCurrent flag, counts even when list sizes and all other fields match.
TEST(BatteryStatus, ChannelAndPortListsCompareEveryField) {
    BatteryStatus a = base();
    PowerChannelReading reading;
    reading.id = "cpu";
    reading.watts = 1.5;
    a.powerChannels = {reading};
    TypeCPortInfo port;
    port.portNumber = 1;
    port.powerOptions.push_back({5000, 3000, 15000, true});
    a.typeCPorts = {port};

    BatteryStatus b = a;
    EXPECT_FALSE(a.isDifferent(b));
    b.powerChannels[0].selectionNote = "x";
    EXPECT_TRUE(a.isDifferent(b));
    // b = a restores both lists before the port edit, so only one field differs at each check.
    b = a;
    b.typeCPorts[0].powerOptions[0].isCurrent = false;
    EXPECT_TRUE(a.isDifferent(b));
}

// A NaN percentage never compares equal, so even a snapshot compared with itself reports a
// difference, in either argument order.
TEST(BatteryStatus, NaNLevelDiffersFromEverySnapshotItselfIncluded) {
    BatteryStatus s = base();
    s.percentage = kNaN;
    EXPECT_TRUE(s.isDifferent(s));
    EXPECT_TRUE(s.isDifferent(base()));
    EXPECT_TRUE(base().isDifferent(s));
}

// Pins the default member values a fresh snapshot starts from; changing one of these defaults
// makes this test fail.
TEST(BatteryStatus, FreshSnapshotHasDesignCyclesAndZeroes) {
    BatteryStatus s;
    EXPECT_EQ(s.designCycleCount, 1000);
    EXPECT_EQ(s.percentage, 0);
    EXPECT_EQ(s.maxCapacity, 0);
    EXPECT_EQ(s.timeToFull, 0);
    EXPECT_FALSE(s.powerSampleAt.has_value());
    EXPECT_TRUE(s.typeCPorts.empty());
}

// Plugged in, an estimate appears only while charging and with a positive time to full. Unplugged,
// time to empty is used whatever the charging flag says, and 0 or a negative value gives "--". For
// example, 125 minutes gives 2h5m. Under an hour the Chinese form shows minutes only, while the
// menu bar form keeps 0h.
TEST(BatteryStatus, TimeTexts) {
    struct Case {
        bool plugged, charging;
        std::int64_t toFull, toEmpty;
        const char* menubar;
        const char* chinese;
    };
    const Case cases[] = {
        {true, false, 40, 0, "--", "--"},        // plugged, holding: no estimate shown
        {true, true, 125, 0, "2h5m", "2 小时 5 分"},
        {true, true, 0, 300, "--", "--"},
        {false, false, 0, 0, "--", "--"},        // on battery without an estimate
        {false, true, 90, 59, "0h59m", "59 分钟"},
        {false, false, 0, 60, "1h0m", "1 小时 0 分"},
        {false, false, 0, 90, "1h30m", "1 小时 30 分"},
        {false, false, 0, 120, "2h0m", "2 小时 0 分"},
        {false, false, 0, -5, "--", "--"},
    };
    for (const auto& c : cases) {
        BatteryStatus s;
        s.isPluggedIn = c.plugged;
        s.isCharging = c.charging;
        s.timeToFull = c.toFull;
        s.timeToEmpty = c.toEmpty;
        EXPECT_EQ(s.menubarTimeText(), c.menubar) << c.toFull << "/" << c.toEmpty;
        EXPECT_EQ(s.chineseTimeText(), c.chinese) << c.toFull << "/" << c.toEmpty;
    }
}
