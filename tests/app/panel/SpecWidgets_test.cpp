/*
 * Pins the health and specs models that fill the popover's two-column spec tables from a battery
 * status. It covers the health rating bands, number formats and units, the dash shown for missing
 * values, the adapter column with and without live telemetry, and the rows shown when no adapter
 * feeds the Mac.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/panel/PopoverHealthModel.h"
#include "app/panel/PopoverSpecsModel.h"

namespace kelvara::app {
namespace {

TEST(PopoverHealthModelTest, Ratings) {
    struct Case {
        double health;
        const char* rating;
    };
    // The bands are: 95 and up, 85 up to 95, 70, 50, and below 50. NaN falls into the lowest band,
    // like 0.
    for (const Case c : {Case{95.0, "极佳"}, Case{94.99, "良好"}, Case{85.0, "良好"}, Case{70.0, "一般"},
                         Case{50.0, "较差"}, Case{49.9, "需更换"}, Case{0, "需更换"},
                         Case{std::numeric_limits<double>::quiet_NaN(), "需更换"}}) {
        EXPECT_EQ(PopoverHealthModel::rating(c.health), c.rating) << c.health;
    }
}

TEST(PopoverHealthModelTest, Rows) {
    BatteryStatus s;
    // A health of 0 is still formatted as "0.0%" rather than treated as missing. The temperature
    // is rounded to one decimal, so 31.26 shows as 31.3.
    s.healthPercentage = 0;
    s.temperature = 31.26;
    s.cycleCount = 123;
    s.maxCapacity = 4410;
    s.designCapacity = 4382;
    SpecTable t = PopoverHealthModel::make(s);
    EXPECT_EQ(t.title, "电池健康：");
    EXPECT_EQ(t.symbol, "heart.text.square");
    EXPECT_EQ(t.left, (std::vector<SpecRow>{{"健康度", "0.0%"}, {"状况", "需更换"}, {"温度", "31.3 °C"}}));
    EXPECT_EQ(t.right, (std::vector<SpecRow>{{"循环次数", "123"}, {"设计循环", "1000"}, {"容量", "4410/4382 mAh"}}));

    // A zero temperature shows a dash. A zero design capacity drops the "/design" part, and a zero
    // maximum capacity leaves only a dash.
    s.temperature = 0;
    s.designCapacity = 0;
    t = PopoverHealthModel::make(s);
    EXPECT_EQ(t.left[2].value, "—");
    EXPECT_EQ(t.right[2].value, "4410 mAh");
    s.maxCapacity = 0;
    EXPECT_EQ(PopoverHealthModel::capacityText(s), "—");
}

TEST(PopoverSpecsModelTest, BatteryColumnAndAdapterColumn) {
    BatteryStatus s;
    // The current is shown as a magnitude in amps to one decimal, so −1234 mA becomes 1.2 A.
    // 12.345 V rounds to 12.35 V.
    s.amperage = -1234;
    s.voltage = 12.345;
    s.power = -15.2;
    s.isPluggedIn = true;
    s.hasLivePowerTelemetry = true;
    s.batteryChargePower = 3.5;
    // 45 W at the 20.00 V shown gives 2.25 A for the adapter.
    s.adapterInputPower = 45;
    s.adapterWattage = 96;
    SpecTable t = PopoverSpecsModel::make(s);
    EXPECT_EQ(t.title, "规格：");
    EXPECT_EQ(t.headerSpacing, 6);
    EXPECT_EQ(t.left, (std::vector<SpecRow>{{"电流", "1.2 A"}, {"电压", "12.35 V"}, {"电池", "3.50 W"}}));
    EXPECT_EQ(t.right,
              (std::vector<SpecRow>{{"适配器", "2.25 A"}, {"适配电压", "20.00 V"}, {"适配器功率", "45.00 W 的 96 W"}}));

    // Without live telemetry the adapter current and power show dashes, and the battery cell falls
    // back to the magnitude of the status power, 15.20 W.
    s.hasLivePowerTelemetry = false;
    EXPECT_EQ(PopoverSpecsModel::adapterCurrentText(s), "—");
    EXPECT_EQ(PopoverSpecsModel::adapterPowerText(s), "— 的 96 W");
    EXPECT_EQ(PopoverSpecsModel::make(s).left[2].value, "15.20 W");  // the registry power
    s.adapterWattage = 0;
    // With no adapter rating either, the whole power cell is a single dash.
    EXPECT_EQ(PopoverSpecsModel::adapterPowerText(s), "—");
    // A reported adapter current is used even without telemetry.
    s.adapterCurrent = 1.5;
    EXPECT_EQ(PopoverSpecsModel::adapterCurrentText(s), "1.50 A");
}

TEST(PopoverSpecsModelTest, WithoutAnAdapterFeedingTheMac) {
    BatteryStatus s;
    s.isPluggedIn = true;
    // Plugged in but with the battery supplying the system, the right column switches to adapter,
    // load and source rows.
    s.isBatterySupplyingSystem = true;
    s.hasLivePowerTelemetry = true;
    s.systemLoadPower = 12.5;
    EXPECT_EQ(PopoverSpecsModel::make(s).right,
              (std::vector<SpecRow>{{"适配器", "未连接"}, {"当前负载", "12.50 W"}, {"电源", "放电中"}}));
    // Unplugged and without telemetry, the load shows 0.00 W and the source reads as battery.
    s.isPluggedIn = false;
    s.hasLivePowerTelemetry = false;
    EXPECT_EQ(PopoverSpecsModel::make(s).right,
              (std::vector<SpecRow>{{"适配器", "未连接"}, {"当前负载", "0.00 W"}, {"电源", "电池"}}));
}

}  // namespace
}  // namespace kelvara::app
