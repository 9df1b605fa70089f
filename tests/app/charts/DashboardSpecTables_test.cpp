// The dashboard's figures tables and power chips.
#include <gtest/gtest.h>

#include <cmath>

#include "app/charts/DashboardSpecTables.h"

namespace kelvara::app {
namespace {

// Finds a row's value by its label; a missing label gives "<absent>", so a dropped row fails the
// comparison and can't be mistaken for the "—" placeholder.
std::string value(const std::vector<SpecTableRow>& rows, const std::string& label) {
    for (const auto& r : rows) {
        if (r.label == label) return r.value;
    }
    return "<absent>";
}

// Sets up a plugged-in snapshot whose reported adapter voltage and current stay at their defaults,
// so the rows must derive them from the input power and the wattage.
BatteryStatus pluggedIn(double input, bool live, std::int64_t wattage) {
    BatteryStatus s;
    s.isPluggedIn = true;
    s.hasLivePowerTelemetry = live;
    s.adapterInputPower = input;
    s.adapterWattage = wattage;
    return s;
}

TEST(DashboardSpecTablesTest, AdapterRows) {
    struct Case {
        const char* name;
        BatteryStatus status;
        std::string current;
        std::string voltage;
        std::string power;
    };
    // Reported figures take the place of the derived ones. The 3.20 A and 15.00 V appear as given,
    // while the 4.80 A rating is still 96 W over 20 V.
    BatteryStatus reported = pluggedIn(60, true, 96);
    reported.adapterVoltage = 15;
    reported.adapterCurrent = 3.2;
    // Worked case: with 60 W in and a 96 W rating, the current is 60 / 20 = 3.00 A of 96 / 20 =
    // 4.80 A at an assumed 20 V. Without live telemetry only the rating survives, and with no
    // rating the power row turns to "—".
    const Case cases[] = {
        {"live, nothing reported", pluggedIn(60, true, 96), "3.00 A 的 4.80 A", "20.00 V 的 20 V", "60.00 W 的 96 W"},
        {"not live", pluggedIn(60, false, 96), "—", "20.00 V 的 20 V", "— 的 96 W"},
        {"no rating", pluggedIn(60, true, 0), "3.00 A 的 0.00 A", "20.00 V 的 20 V", "—"},
        {"reported", reported, "3.20 A 的 4.80 A", "15.00 V 的 20 V", "60.00 W 的 96 W"},
        // An unmeasured input is not a number to show, nor to derive a current from.
        {"negative input", pluggedIn(-1, true, 96), "—", "20.00 V 的 20 V", "— 的 96 W"},
        {"NaN input", pluggedIn(NAN, true, 96), "—", "20.00 V 的 20 V", "— 的 96 W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = DashboardSpecTables::adapterSpecRows(c.status);
        EXPECT_EQ(value(rows, "适配器名称:"), "—");
        EXPECT_EQ(value(rows, "电流:"), c.current);
        EXPECT_EQ(value(rows, "电压:"), c.voltage);
        EXPECT_EQ(value(rows, "功率:"), c.power);
    }
    // Unplugged, the table drops the adapter-name row and keeps three rows, each showing "—".
    BatteryStatus unplugged;
    auto rows = DashboardSpecTables::adapterSpecRows(unplugged);
    EXPECT_EQ(rows, (std::vector<SpecTableRow>{{"电流:", "—"}, {"电压:", "—"}, {"功率:", "—"}}));
    // When the battery supplies the system, the third table is left empty and carries a note
    // saying the adapter specs are unavailable while discharging.
    BatteryStatus supplying = pluggedIn(60, true, 96);
    supplying.isBatterySupplyingSystem = true;
    auto tables = DashboardSpecTables::tables(supplying);
    EXPECT_TRUE(tables[2].rows.empty());
    EXPECT_EQ(tables[2].note, "放电时，电源适配器规格不可用。");
}

TEST(DashboardSpecTablesTest, BatteryAndHealthRows) {
    // The negative amperage and power are discharge figures. The rows show magnitudes: -620 mA
    // reads as 0.6 A with one decimal, and -7.5 W reads as 7.50 W.
    BatteryStatus s;
    s.amperage = -620;
    s.voltage = 12.345;
    s.power = -7.5;
    s.currentCapacity = 4200;
    s.designCapacity = 5000;
    s.maxCapacity = 4600;
    s.healthPercentage = 92;
    s.cycleCount = 120;
    auto battery = DashboardSpecTables::batterySpecRows(s);
    EXPECT_EQ(value(battery, "电流:"), "0.6 A");
    EXPECT_EQ(value(battery, "电压:"), "12.35 V");
    EXPECT_EQ(value(battery, "功率:"), "7.50 W");
    EXPECT_EQ(value(battery, "系统负载:"), "—");
    EXPECT_EQ(value(battery, "低电量模式:"), "已关闭");
    EXPECT_EQ(value(battery, "电池充电:"), "4200 mAh");
    auto health = DashboardSpecTables::batteryHealthRows(s);
    // The design capacity row always reads 100 %. The maximum capacity row takes its percentage
    // from healthPercentage, as the infinite case below shows, not from 4600 / 5000.
    EXPECT_EQ(value(health, "设计容量:"), "5000 mAh  100 %");
    EXPECT_EQ(value(health, "最大容量:"), "4600 mAh  92 %");
    EXPECT_EQ(value(health, "电池序列号:"), "—");
    // The status changes at 45 degrees: exactly 45.0 still counts as normal, and both 45.1 and an
    // unmeasured NaN count as a warning.
    for (auto [temperature, state] : {std::pair{45.0, "Normal"}, {45.1, "Warning"}, {NAN, "Warning"}}) {
        s.temperature = temperature;
        EXPECT_EQ(value(DashboardSpecTables::batteryHealthRows(s), "macOS 状态:"), state);
    }
    // Non-finite inputs become "—" and are never printed as numbers. The capacity in mAh stays,
    // and only the percentage blanks out.
    s.voltage = NAN;
    s.healthPercentage = INFINITY;
    EXPECT_EQ(value(DashboardSpecTables::batterySpecRows(s), "电压:"), "—");
    EXPECT_EQ(value(DashboardSpecTables::batteryHealthRows(s), "最大容量:"), "4600 mAh  — %");
}

TEST(DashboardSpecTablesTest, ChipsFollowTheSnapshotAndTheFlow) {
    // Flattens chips into "title=value" strings so a whole row can be compared in one step.
    auto titles = [](const std::vector<DashboardChip>& chips) {
        std::vector<std::string> out;
        for (const auto& c : chips) out.push_back(c.title + "=" + c.value);
        return out;
    };
    PowerDisplayState d;
    d.freshness = PowerDataFreshness::fresh;
    d.status.hasLivePowerTelemetry = true;
    d.status.isPluggedIn = false;
    d.status.systemLoadPower = 12.34;
    d.status.batteryChargePower = -12.34;
    // No split of the load: all of it flows into "其他", as the diagram draws it.
    EXPECT_EQ(titles(dashboardPowerChips(d)),
              (std::vector<std::string>{"电源适配器=—", "MacBook=12.3 W", "电池=12.3 W", "SoC=—", "USB=—", "其他=12.3 W"}));

    // Plugged in without live telemetry, the battery figure can't be trusted and shows "—".
    d.status.isPluggedIn = true;
    d.status.hasLivePowerTelemetry = false;
    EXPECT_EQ(titles(dashboardPowerChips(d))[2], "电池=—");
    // A tiny discharge of -0.04 W rounds to "0.0 W" and shows no minus sign.
    d.status.isPluggedIn = false;
    d.status.power = -0.04;
    EXPECT_EQ(titles(dashboardPowerChips(d))[2], "电池=0.0 W");
    // Adapter in, live, a measured figure that is not finite.
    d.status.isPluggedIn = true;
    d.status.hasLivePowerTelemetry = true;
    d.status.adapterInputPower = NAN;
    EXPECT_EQ(titles(dashboardPowerChips(d))[0], "电源适配器=—");

    // An estimated breakdown with a display figure; expired: no display chip at all.
    d.status.adapterInputPower = 30;
    d.status.systemLoadPower = 20;
    d.status.hasPowerBreakdown = true;
    d.status.powerBreakdownIsEstimated = true;
    d.status.socPower = 8;
    d.status.displayPower = 4;
    d.status.hasDisplayPower = true;
    d.status.usbPower = 1;
    d.status.otherPower = 7;
    // An estimated breakdown that fits within the load adds a seventh chip for the display, marked
    // as estimated. The other chips keep their own figures: other reads 7.0 W.
    auto chips = dashboardPowerChips(d);
    ASSERT_EQ(chips.size(), 7u);
    EXPECT_EQ(chips[6].value, "7.0 W");
    EXPECT_EQ(chips[4].title, "显示相关（估算）");
    EXPECT_EQ(chips[4].value, "4.0 W");
    // Measured shares over the load are dropped: the load flows into "其他".
    d.status.powerBreakdownIsEstimated = false;
    // Measured shares add up to 18 + 4 + 1 + 7 = 30 W against a 20 W load. They are discarded, the
    // display chip goes away, and SoC and USB show "—".
    d.status.socPower = 18;
    EXPECT_EQ(titles(dashboardPowerChips(d)),
              (std::vector<std::string>{"电源适配器=30.0 W", "MacBook=20.0 W", "电池=12.3 W", "SoC=—", "USB=—", "其他=20.0 W"}));
    // Once the data has expired, the adapter, load and battery figures remain, but the "other"
    // share is no longer derived.
    d.freshness = PowerDataFreshness::expired;
    EXPECT_EQ(titles(dashboardPowerChips(d)),
              (std::vector<std::string>{"电源适配器=30.0 W", "MacBook=20.0 W", "电池=12.3 W", "SoC=—", "USB=—", "其他=—"}));
}

}  // namespace
}  // namespace kelvara::app
