/*
 * Tests how MenuBarPowerFlow turns a BatteryStatus into menu bar source, load and battery figures,
 * and into per-part shares. Helpers build either a snapshot with live telemetry or an on-battery
 * one with a 12 W load and a breakdown. Each table row is one construction, checked field by
 * field. The constructor's second argument enables the figures; when it is false the flow is
 * empty.
 */
#include "app/model/MenuBarPowerFlow.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using kelvara::app::BatteryStatus;
using kelvara::app::MenuBarPowerFlow;

namespace {

using Opt = std::optional<double>;

// Marks telemetry as live, so the adapter, load and battery figures are used rather than the power
// field.
BatteryStatus live(bool plugged, bool supplying, double adapter, double load, double battery) {
    BatteryStatus s;
    s.isPluggedIn = plugged;
    s.isBatterySupplyingSystem = supplying;
    s.hasLivePowerTelemetry = true;
    s.adapterInputPower = adapter;
    s.systemLoadPower = load;
    s.batteryChargePower = battery;
    return s;
}

// On battery with a 12 W load drawn from the battery, so every share is compared against 12.
BatteryStatus withShares(double display, double soc, double usb, double other, bool estimated) {
    BatteryStatus s = live(false, true, 0, 12, -12);
    s.hasPowerBreakdown = true;
    s.displayPower = display;
    s.socPower = soc;
    s.usbPower = usb;
    s.otherPower = other;
    s.powerBreakdownIsEstimated = estimated;
    return s;
}

}  // namespace

TEST(MenuBarPowerFlow, SourceAndLoadByPowerState) {
    struct Case {
        const char* name;
        BatteryStatus status;
        Opt source, load;
        double battery;
    };
    // Without telemetry the power field alone drives the flow. -12 on battery gives a source and
    // load of 12, while +5 plugged in gives a battery figure of 5 and no source or load.
    BatteryStatus onBatteryNoTelemetry;
    onBatteryNoTelemetry.power = -12;
    BatteryStatus pluggedNoTelemetry;
    pluggedNoTelemetry.isPluggedIn = true;
    pluggedNoTelemetry.power = 5;
    BatteryStatus infinitePower;
    infinitePower.power = std::numeric_limits<double>::infinity();

    // In the assist rows, 30 W of adapter with a 40 W load shows a 40 W source. A 0.05 W adapter
    // is treated as none, so the source is the battery's 10 W; with a 5 W load the source is also
    // 10. A negative adapter figure hides the source but keeps the load, and an infinite power
    // figure zeroes all three.
    const Case cases[] = {
        {"on battery, no telemetry", onBatteryNoTelemetry, 12.0, 12.0, -12},
        {"on battery, live", live(false, true, 0, 8.5, -9), 9.0, 8.5, -9},
        {"plugged, charging", live(true, false, 60, 40, 20), 60.0, 40.0, 20},
        {"battery assist", live(true, true, 30, 40, -10), 40.0, 40.0, -10},
        {"assist with a trickle of adapter", live(true, true, 0.05, 40, -10), 10.0, 40.0, -10},
        {"assist, load below battery", live(true, true, 30, 5, -10), 10.0, 5.0, -10},
        {"plugged, no telemetry", pluggedNoTelemetry, std::nullopt, std::nullopt, 5},
        {"plugged, invalid adapter figure", live(true, false, -1, 40, 0), std::nullopt, 40.0, 0},
        {"non-finite battery figure", infinitePower, 0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        MenuBarPowerFlow flow(c.status, true);
        EXPECT_EQ(flow.source, c.source) << c.name;
        EXPECT_EQ(flow.load, c.load) << c.name;
        EXPECT_EQ(flow.battery, c.battery) << c.name;
        // None of these rows carry a breakdown, so soc stays empty.
        EXPECT_FALSE(flow.soc.has_value()) << c.name;
    }
}

TEST(MenuBarPowerFlow, WithoutLiveValuesTheFlowIsEmpty) {
    BatteryStatus s = withShares(2, 4, 0, 2, true);
    s.powerBreakdownIsEstimated = true;
    // Passing false empties every optional and clears isEstimated, even though the status is
    // marked estimated.
    MenuBarPowerFlow flow(s, false);
    EXPECT_FALSE(flow.source || flow.load || flow.soc || flow.display || flow.usb || flow.remainder);
    EXPECT_EQ(flow.battery, 0);
    EXPECT_FALSE(flow.isEstimated);
}

TEST(MenuBarPowerFlow, Shares) {
    struct Case {
        const char* name;
        BatteryStatus status;
        Opt display, soc, usb, remainder;
    };
    BatteryStatus usbFlagged = withShares(2, 4, 0, 2, true);
    usbFlagged.hasUSBPower = true;
    BatteryStatus notANumber = withShares(3, 5, 0, std::numeric_limits<double>::quiet_NaN(), false);
    BatteryStatus noBreakdown = withShares(3, 5, 0, 2, false);
    noBreakdown.hasPowerBreakdown = false;
    // Measured shares keep their values, and the remainder is the load left over, 12 - 3 - 5 = 4,
    // not the otherPower of 2. Estimated shares of 2, 4 and 2 are scaled by 12/8 = 1.5 to 3, 6 and
    // 3. Shares summing above the load, a NaN part, no breakdown or all zeros give no shares. USB
    // appears as 0 only when its flag is set.
    const Case cases[] = {
        {"measured, unflagged zero USB", withShares(3, 5, 0, 2, false), 3.0, 5.0, std::nullopt, 4.0},
        {"measured shares above the load", withShares(10, 5, 0, 0, false), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"estimated shares scaled to the load", usbFlagged, 3.0, 6.0, 0.0, 3.0},
        {"other power NaN", notANumber, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no breakdown", noBreakdown, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"all shares zero", withShares(0, 0, 0, 0, false), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        MenuBarPowerFlow flow(c.status, true);
        EXPECT_EQ(flow.display, c.display) << c.name;
        EXPECT_EQ(flow.soc, c.soc) << c.name;
        EXPECT_EQ(flow.usb, c.usb) << c.name;
        EXPECT_EQ(flow.remainder, c.remainder) << c.name;
        EXPECT_EQ(flow.isEstimated, c.status.powerBreakdownIsEstimated) << c.name;
    }
}
