/*
 * Pins how the ports widget model turns a battery status and its USB-C port list into compact rows
 * or detailed cards. The builders make a bare port, a charger negotiated at 20 V, and a display on
 * DisplayPort, and live() wraps them in a plugged-in status with live adapter power. The tests
 * cover which ports are shown, the role, power and text of each row, how live watts are formatted,
 * which charger gets the live reading, and the contents and order of the cards.
 */
#include "app/panel/PortsWidgetModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvara::app {
namespace {

using PortsModel = PortsWidgetModel;
using Role = PortsModel::Role;

// A bare port has no active flag, no transports, no power and no display name, which is the
// baseline the tests treat as idle.
TypeCPortInfo port(std::int64_t number) {
    TypeCPortInfo p;
    p.portTypeDescription = "USB-C";
    p.portNumber = number;
    return p;
}

// At 20 V the current is mw / 20. For 60000 mW that is 3000 mA. The second power option is the
// selected one.
TypeCPortInfo charger(std::int64_t number, std::int64_t mw) {
    TypeCPortInfo p = port(number);
    p.isActive = true;
    p.transportsActive = {"CC"};
    p.negotiatedVoltageMV = 20000;
    p.negotiatedCurrentMA = mw / 20;
    p.negotiatedPowerMW = mw;
    p.pdSpecRevision = 3;
    p.powerOptions = {{5000, 3000, 15000, false}, {20000, mw / 20, mw, true}};
    return p;
}

TypeCPortInfo display(std::int64_t number, std::string name) {
    TypeCPortInfo p = port(number);
    p.isActive = true;
    p.transportsActive = {"CC", "DisplayPort"};
    p.displayProductName = std::move(name);
    return p;
}

// Live telemetry and plugged-in are both set here, because the live-power tests below show a
// reading only when both hold.
BatteryStatus live(double watts, std::vector<TypeCPortInfo> ports) {
    BatteryStatus s;
    s.hasLivePowerTelemetry = true;
    s.isPluggedIn = true;
    s.adapterInputPower = watts;
    s.typeCPorts = std::move(ports);
    return s;
}

TEST(PortsWidgetModelTest, OnlyPortsWithSomethingConnectedAreShown) {
    // A port whose only transport is CC counts as having nothing connected. With no shown ports
    // the compact result is empty and the detailed result has no cards.
    auto idle = port(1);
    idle.transportsActive = {"CC"};
    EXPECT_TRUE(PortsModel::make(live(0, {idle, port(2)}), false).empty);
    EXPECT_TRUE(PortsModel::make(live(0, {idle}), true).cards.empty());

    auto out = port(3);
    out.outboundPowerMW = 4500;
    auto flag = port(4);
    flag.isPowerOutActive = true;
    auto dp = port(5);
    dp.transportsActive = {"DisplayPort"};
    auto named = port(6);
    named.displayProductName = "Studio Display";
    auto active = port(7);
    active.isActive = true;
    // Each of ports 3 to 8 qualifies for a different reason: outbound power, the power-out flag, a
    // DisplayPort transport, a display name, the active flag, or a charger contract. Only the idle
    // port 1 is left out, so six remain in input order.
    const auto shown = PortsModel::shownPorts({idle, out, flag, dp, named, active, charger(8, 60000)});
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.front().portNumber, 3);
    EXPECT_EQ(shown.back().portNumber, 8);
}

TEST(PortsWidgetModelTest, ConciseRows) {
    auto supplying = port(3);
    supplying.isActive = true;
    supplying.transportsActive = {"CC", "USB3"};
    supplying.outboundPowerMW = 4500;
    // With the second argument false, make() builds rows and leaves cards empty.
    const auto m = PortsModel::make(live(45.3, {charger(1, 96000), display(2, "LG UltraFine"), supplying}), false);
    ASSERT_EQ(m.rows.size(), 3u);
    // The charger is the inlet, so its row carries the live adapter figure, 45.3 W, and its PD
    // revision 3 shows as 3.0.
    EXPECT_EQ(m.rows[0], (PortsModel::Row{"USB-C@1", Role::powerIn, "+45.3 W", "无数据连接", "PD 3.0"}));
    // A display draws no power, so its power cell is "--", and its last string names the
    // DisplayPort alt mode.
    EXPECT_EQ(m.rows[1], (PortsModel::Row{"USB-C@2", Role::data, "--", "无数据连接", "DisplayPort Alt Mode"}));
    // The supplying port is tagged powerOut from its outbound power. Its USB3 transport shows as
    // USB 3.x.
    EXPECT_EQ(m.rows[2], (PortsModel::Row{"USB-C@3", Role::powerOut, "--", "USB 3.x", "CC"}));
    EXPECT_TRUE(m.cards.empty());

    // Only powerOut and data have indicator colours. An idle role returns no colour.
    EXPECT_EQ(PortsModel::indicatorColor(Role::powerOut), ui::Color::rgb(0.95, 0.78, 0.2));
    EXPECT_EQ(PortsModel::indicatorColor(Role::data), ui::Color::rgb(0.22, 0.55, 0.98));
    EXPECT_EQ(PortsModel::indicatorColor(Role::idle), std::nullopt);

    // The Mac powering a device with a data link still shows the bolt.
    const auto shown = PortsModel::shownPorts({supplying});
    // The supplying port has both a USB3 data link and outbound power, and the symbol still
    // follows the power.
    EXPECT_EQ(PortsModel::portDetailSymbol(shown[0], shown, live(0, {})), "bolt.fill");
    const auto dp = PortsModel::shownPorts({display(2, "LG")});
    EXPECT_EQ(PortsModel::portDetailSymbol(dp[0], dp, live(0, {})), "display");
}

TEST(PortsWidgetModelTest, LivePowerFormatsOnTheUnroundedMagnitude) {
    struct Case {
        double watts;
        const char* text;
    };
    // The expected texts show the format chosen on the unrounded magnitude. 9.996 is below 10 and
    // so keeps two decimals even though it rounds to 10.00. 10.04 gets one decimal. Below 0.05 and
    // non-finite readings show "--". A negative reading keeps its sign.
    for (const Case c : {Case{9.996, "+10.00 W"}, Case{10.04, "+10.0 W"}, Case{0.04, "--"}, Case{0.05, "+0.05 W"},
                         Case{-12.34, "-12.3 W"}, Case{std::numeric_limits<double>::infinity(), "--"}}) {
        const auto status = live(c.watts, {charger(1, 60000)});
        const auto shown = PortsModel::shownPorts(status.typeCPorts);
        EXPECT_EQ(PortsModel::livePowerText(shown[0], shown, status), c.text) << c.watts;
    }
}

// Two chargers: only the larger (the earlier on a tie) shows the live
// figure; the other falls back to its contract but stays green.
TEST(PortsWidgetModelTest, OnlyThePrimaryInletShowsLivePower) {
    // Each pair is the second charger's power and the index expected to get the live figure. 30 W
    // is smaller than the first charger, so index 0. 96 W is larger, so index 1. 60 W ties, so the
    // earlier one, index 0.
    for (const auto& [second, primary] : {std::pair{30000, 0}, std::pair{96000, 1}, std::pair{60000, 0}}) {
        const auto status = live(42.5, {charger(1, 60000), charger(2, second)});
        const auto rows = PortsModel::make(status, false).rows;
        const auto cards = PortsModel::make(status, true).cards;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(rows[i].role, Role::powerIn);
            EXPECT_EQ(rows[i].power, i == primary ? "+42.5 W" : "--") << second;
            // The charger that is not primary shows the headline from its own contract rather than
            // a live figure.
            EXPECT_EQ(cards[i].headline, i == primary ? "正在取电 · +42.5 W"
                                                      : status.typeCPorts[i].detailHeadline());
        }
    }
    // No live reading, or not plugged in: every cell "--", every headline the contract.
    auto noTelemetry = live(42.5, {charger(1, 60000)});
    // Without live telemetry the charger falls back to its 60 W contract in both the row and the
    // card.
    noTelemetry.hasLivePowerTelemetry = false;
    EXPECT_EQ(PortsModel::make(noTelemetry, false).rows[0].power, "--");
    EXPECT_EQ(PortsModel::make(noTelemetry, true).cards[0].headline, "已插入 · 60W 充电器");
    auto unplugged = live(42.5, {charger(1, 60000)});
    unplugged.isPluggedIn = false;
    EXPECT_EQ(PortsModel::make(unplugged, false).rows[0].power, "--");
}

// Two ports with one display name: one row each, and only the first is the inlet.
TEST(PortsWidgetModelTest, RepeatedDisplayNameKeepsOneInlet) {
    // The twin differs only in vendor ID and shares port number 1, so both rows get the same name.
    // Only the first is treated as the inlet.
    auto twin = charger(1, 60000);
    twin.deviceVendorID = 0x05AC;
    const auto rows = PortsModel::make(live(30, {charger(1, 60000), twin}), false).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, rows[1].name);
    EXPECT_EQ(rows[0].power, "+30.0 W");
    EXPECT_EQ(rows[1].power, "--");
}

TEST(PortsWidgetModelTest, DetailedCard) {
    auto p = charger(1, 27500);
    p.negotiatedCurrentMA = 1375;
    // The third option, 15 V at 1833 mA, is the selected one. 1375 mA is printed as 1.38 A in the
    // contract line.
    p.powerOptions = {{5000, 3000, 15000, false}, {9000, 3000, 27000, false}, {15000, 1833, 27500, true}};
    // The card's maker line uses these cable IDs, printed in decimal: 0x05AC is 1452 and 0x1234 is
    // 4660. The device vendor ID set below is not used for it.
    p.cableVendorID = 0x05AC;
    p.cableProductID = 0x1234;
    p.deviceVendorID = 0x2B89;
    const auto c = PortsModel::make(live(20, {p}), true).cards.at(0);
    EXPECT_EQ(c.symbol, "bolt.fill");
    EXPECT_EQ(c.role, Role::powerIn);
    EXPECT_EQ(c.name, "USB-C@1");
    EXPECT_EQ(c.headline, "正在取电 · +20.0 W");
    EXPECT_EQ(c.subtitle, "正在供电。无数据连接。");
    EXPECT_EQ(c.banner, "正在传输电力");
    EXPECT_EQ(c.measured, (std::vector<std::string>{"协商的供电合约：20V @ 1.38A (27.5W)", "数据连接：无数据连接",
                                                    "USB PD 版本：3.0"}));
    // The cable's identity, not the device's.
    EXPECT_EQ(c.known, "制造商：Apple（厂商 ID 1452，产品 ID 4660）");
    EXPECT_EQ(c.charger, "声明的最大功率：27.5 W");
    EXPECT_EQ(c.profiles, (std::vector<PortsModel::Profile>{{"5V @ 3.00A · 15W", false},
                                                   {"9V @ 3.00A · 27W", false},
                                                   {"15V @ 1.83A · 27.5W", true}}));
    EXPECT_FALSE(c.noEmarker);
    // 65000 mW becomes "65" with no decimals when the value is whole.
    EXPECT_EQ(PortsModel::chargerWattsText(65000), "65");

    // A display with no cable chip: the banner, the video bullet and the note.
    auto d = display(2, "Studio Display");
    // With no cable IDs, the maker line falls back to the device vendor ID and omits a product ID.
    d.deviceVendorID = 0x05AC;
    const auto dc = PortsModel::make(live(0, {d}), true).cards.at(0);
    EXPECT_EQ(dc.symbol, "display");
    EXPECT_EQ(dc.banner, "显示器正在运行 · Studio Display");
    EXPECT_EQ(dc.measured, (std::vector<std::string>{"没有协商的供电合约", "DisplayPort 视频输出",
                                                     "数据连接：无数据连接"}));
    EXPECT_EQ(dc.known, "制造商：Apple（厂商 ID 1452）");
    EXPECT_EQ(dc.charger, std::nullopt);
    // No cable chip is described for this port, so the card flags that there is no e-marker.
    EXPECT_TRUE(dc.noEmarker);
}

// Outside text is shown as written and never read as a format.
TEST(PortsWidgetModelTest, ProductNameWithFormatCharactersShowsAsWritten) {
    // The name holds printf-style and Qt-style placeholders and markup. The banner must contain
    // them verbatim.
    const auto c = PortsModel::make(live(0, {display(1, "Panel %1 %s %@ %d <b>x</b>")}), true).cards.at(0);
    EXPECT_EQ(c.banner, "显示器正在运行 · Panel %1 %s %@ %d <b>x</b>");
}

TEST(PortsWidgetModelTest, ThreeCardsInPortOrder) {
    // Cards keep the order in which the status lists the ports (3, 1, 2), not sorted by port
    // number.
    const auto m = PortsModel::make(live(0, {display(3, "A"), charger(1, 60000), display(2, "B")}), true);
    ASSERT_EQ(m.cards.size(), 3u);
    EXPECT_EQ(m.cards[0].name, "USB-C@3");
    EXPECT_EQ(m.cards[1].name, "USB-C@1");
    EXPECT_EQ(m.cards[2].name, "USB-C@2");
}

}  // namespace
}  // namespace kelvara::app
