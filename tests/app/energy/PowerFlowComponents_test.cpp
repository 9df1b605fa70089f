/*
 * Tests how PowerFlowComponents turns a BatteryStatus into input nodes (battery, adapter) and
 * output nodes (soc, display, usb, other) with optional watts and explanation strings, and how
 * PowerFlowOutputLayout divides a span among output tiles. With the second constructor argument
 * false, as in the first test, no node carries watts and the outputs are only "other".
 * visibleOutputs filters the outputs again by size. The layout gives each tile a floor length,
 * shares the rest by value and centres the block of tiles on a point.
 */
#include "app/energy/PowerFlowComponents.h"

#include <gtest/gtest.h>

#include "app/energy/PowerFlowOutputLayout.h"

namespace kelvara::app {
namespace {

std::vector<std::string> ids(const std::vector<PowerFlowComponent>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.id());
    return out;
}

// Builds a status with live telemetry; a negative batteryChargePower means the battery is
// discharging.
BatteryStatus live(bool plugged, bool supplying, double adapter, double battery, double load) {
    BatteryStatus s;
    s.isPluggedIn = plugged;
    s.isBatterySupplyingSystem = supplying;
    s.hasLivePowerTelemetry = true;
    s.adapterInputPower = adapter;
    s.batteryChargePower = battery;
    s.systemLoadPower = load;
    return s;
}

TEST(PowerFlowComponentsTest, OnBatteryWithoutLiveValues) {
    BatteryStatus s = live(false, true, 0, -8, 8);
    PowerFlowComponents c(s, false);
    ASSERT_EQ(ids(c.inputs), (std::vector<std::string>{"battery"}));
    EXPECT_FALSE(c.inputs[0].watts);
    EXPECT_EQ(c.inputs[0].explanation, "电池向电脑供电");
    ASSERT_EQ(ids(c.outputs), (std::vector<std::string>{"other"}));
    EXPECT_FALSE(c.outputs[0].watts);
    EXPECT_EQ(c.outputs[0].explanation, "整机负载；系统尚未提供有效分项");
    EXPECT_EQ(ids(c.visibleOutputs()), (std::vector<std::string>{"other"}));
    EXPECT_FALSE(c.hasBreakdown);
}

TEST(PowerFlowComponentsTest, Inputs) {
    // Battery assisting the adapter: both inputs.
    PowerFlowComponents assisting(live(true, true, 60, -5, 65), true);
    ASSERT_EQ(ids(assisting.inputs), (std::vector<std::string>{"battery", "adapter"}));
    EXPECT_DOUBLE_EQ(*assisting.inputs[0].watts, 5);
    EXPECT_DOUBLE_EQ(*assisting.inputs[1].watts, 60);
    EXPECT_EQ(assisting.inputs[1].explanation, "适配器实际输入，非额定或PD协商上限");

    // With the battery giving only 0.05 W, the expected inputs list is just battery.
    PowerFlowComponents barely(live(true, true, 60, -0.05, 60.05), true);
    EXPECT_EQ(ids(barely.inputs), (std::vector<std::string>{"battery"}));

    // When the battery is not supplying the system, only the adapter is listed, even though it is
    // charging at 10 W.
    PowerFlowComponents adapterOnly(live(true, false, 45, 10, 35), true);
    ASSERT_EQ(ids(adapterOnly.inputs), (std::vector<std::string>{"adapter"}));
    EXPECT_DOUBLE_EQ(*adapterOnly.inputs[0].watts, 45);
}

TEST(PowerFlowComponentsTest, OutputsFollowTheBreakdown) {
    BatteryStatus s = live(false, true, 0, -10, 10);
    s.hasPowerBreakdown = true;
    s.usbPower = 2;
    s.hasUSBPower = true;
    s.otherPower = 8;
    PowerFlowComponents usbOnly(s, true);
    // Each output part appears only when its has flag is set, in the order soc, display, usb,
    // other, with other being the unassigned remainder.
    ASSERT_EQ(ids(usbOnly.outputs), (std::vector<std::string>{"usb", "other"}));
    EXPECT_TRUE(usbOnly.hasBreakdown);
    EXPECT_DOUBLE_EQ(*usbOnly.outputs[1].watts, 8);
    EXPECT_EQ(usbOnly.outputs[1].explanation, "整机负载减去已列分项的未归类余额，含未能独立测量的部件");

    s.socPower = 3;
    s.hasSoCPower = true;
    s.displayPower = 0.1;  // exactly 0.1 W is not visible
    s.hasDisplayPower = true;
    s.otherPower = 4.9;
    PowerFlowComponents all(s, true);
    EXPECT_EQ(ids(all.outputs), (std::vector<std::string>{"soc", "display", "usb", "other"}));
    EXPECT_EQ(all.outputs[0].explanation, "已采用的CPU/GPU/ANE/内存根通道；系统能量模型差分，不保证覆盖整个SoC");
    // visibleOutputs drops the 0.1 W display while outputs keep it.
    EXPECT_EQ(ids(all.visibleOutputs()), (std::vector<std::string>{"soc", "usb", "other"}));

    // The estimated flag changes the SoC and display explanations.
    s.powerBreakdownIsEstimated = true;
    PowerFlowComponents estimated(s, true);
    EXPECT_EQ(estimated.outputs[0].explanation, "按CPU时间占比估算");
    EXPECT_EQ(estimated.outputs[1].explanation, "显示相关进程的CPU影子估算，不是屏幕硬件功率");
}

TEST(PowerFlowComponentsTest, NodeSymbols) {
    EXPECT_EQ(symbol(PowerFlowNode::battery), "battery.100");
    // The adapter node has no symbol.
    EXPECT_FALSE(symbol(PowerFlowNode::adapter));
    EXPECT_EQ(symbol(PowerFlowNode::usb), "cable.connector");
}

void expectLengths(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

TEST(PowerFlowOutputLayoutTest, Allocate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double span;
        std::vector<double> values;
        double minimum;
        std::vector<double> expected;
    };
    // Traced: span 100, floor 24, values {0,0,10} leave 52 for the 10 after two floors; a span of
    // 30 that is too short for four floors is split evenly; negative and NaN count as zero; with
    // {1,40,59} and floor 30, 40 would get only 70 x 40 / 99 ≈ 28.3, so it also takes the floor,
    // leaving 40 for 59.
    const Case cases[] = {
        {100, {0, 0, 10}, 24, {24, 24, 52}},
        {100, {1, 1}, 24, {50, 50}},
        {30, {5, 5, 5, 5}, 24, {7.5, 7.5, 7.5, 7.5}},
        {100, {}, 24, {100}},
        {100, {-3, nan, 10}, 24, {24, 24, 52}},
        // A value that becomes small only after others took their floor.
        {100, {1, 40, 59}, 30, {30, 30, 40}},
    };
    for (const auto& c : cases) expectLengths(PowerFlowOutputLayout::allocate(c.span, c.values, c.minimum), c.expected);
}

TEST(PowerFlowOutputLayoutTest, FourTilesWithinTheHeight) {
    PowerFlowOutputLayout layout(300, 150, 60, {1, 1, 1, 1});
    // The outlets get the 24 floor each, and the inlets share the 60 span evenly at 15.
    expectLengths(layout.outlet, {24, 24, 24, 24});
    expectLengths(layout.inlet, {15, 15, 15, 15});
    // Block 96 + 3 x 16 = 144, centred on 150.
    expectLengths(layout.outletCenters, {90, 130, 170, 210});
    // The inlets fill 60 centred on 150, from 120 to 180, so their centres start at 127.5 and step
    // by 15.
    expectLengths(layout.inletCenters, {127.5, 142.5, 157.5, 172.5});

    PowerFlowOutputLayout nearTop(300, 10, 60, {1, 1, 1, 1});
    EXPECT_NEAR(nearTop.outletCenters.front(), 12, 1e-9);  // block kept inside: top at 0
}

TEST(PowerFlowOutputLayoutTest, NoValues) {
    // With no values a single tile remains: the full inlet span of 10, an outlet of 24, both
    // centred on 90.
    PowerFlowOutputLayout layout(180, 90, 10, {});
    expectLengths(layout.inlet, {10});
    expectLengths(layout.outlet, {24});
    expectLengths(layout.inletCenters, {90});
    expectLengths(layout.outletCenters, {90});
}

}  // namespace
}  // namespace kelvara::app
