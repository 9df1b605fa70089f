/*
 * Checks the text, power formatting and role decisions of TypeCPortInfo on hand-built ports, with
 * no registry involved. port and charger set only what a case needs and leave the rest at
 * defaults. The expected strings are the user-facing texts the model returns, compared exactly.
 * The inlet tests pass the whole port list because a port's role depends on the other ports it is
 * compared with.
 */
#include "app/model/TypeCPortInfo.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/model/BatteryStatus.h"

using kelvara::app::BatteryStatus;
using kelvara::app::TypeCPortInfo;
using kelvara::app::TypeCPowerOption;
using Role = TypeCPortInfo::ConnectionIndicatorRole;

namespace {

// Only the type description and number are set, so the port is inactive, has no transports and has
// no contract.
TypeCPortInfo port(const char* type, std::int64_t number) {
    TypeCPortInfo p;
    p.portTypeDescription = type;
    p.portNumber = number;
    return p;
}

// A charger is an active port with a negotiated contract given in millivolts, milliamps and
// milliwatts.
TypeCPortInfo charger(const char* type, std::int64_t number, std::int64_t mv, std::int64_t ma, std::int64_t mw) {
    TypeCPortInfo p = port(type, number);
    p.isActive = true;
    p.negotiatedVoltageMV = mv;
    p.negotiatedCurrentMA = ma;
    p.negotiatedPowerMW = mw;
    return p;
}

// Derivation rules shown by the table: a port with no description is named 端口@number. MagSafe is
// matched in any case. The PD revision shows as "PD 5" for 5, "PD 3.1" for 4, "PD 3.0" for 3 and
// "PD 2.0" for 2. A CIO transport reads as Thunderbolt / USB4. Power options or a contract with no
// revision give "USB-PD".
TEST(TypeCPortDescriptions, Texts) {
    auto idle = port("USB-C", 1);
    auto ccOnly = port("", 2);
    ccOnly.isActive = true;
    ccOnly.transportsActive = {"CC"};
    auto magSafe = port("magSAFE 3", 1);
    magSafe.isActive = true;
    auto pd5 = port("USB-C", 3);
    pd5.isActive = true;
    pd5.pdSpecRevision = 5;
    auto display = port("USB-C", 4);
    display.transportsActive = {"CC", "DisplayPort"};
    display.pdSpecRevision = 3;
    auto namedDisplay = port("USB-C", 4);
    namedDisplay.displayProductName = "Studio Display";
    auto thunderbolt = port("USB-C", 1);
    thunderbolt.isActive = true;
    thunderbolt.transportsActive = {"CC", "CIO", "USB3"};
    thunderbolt.pdSpecRevision = 4;
    auto usb2 = port("USB-C", 1);
    usb2.isActive = true;
    usb2.usbDataRateDescription = "480 Mbps";
    usb2.powerOptions = {{5000, 3000, 15000, false}};
    auto usb3Charger = charger("USB-C", 2, 20000, 3250, 64500);
    usb3Charger.transportsActive = {"CC", "USB2", "USB3"};
    usb3Charger.pdSpecRevision = 2;
    auto plainCharger = charger("USB-C", 2, 9000, 2220, 64400);

    // Each case lists expected values in the order the loop checks them; the charger headline
    // rounds milliwatts to whole watts, so 64500 shows 65W and 64400 shows 64W.
    struct Case {
        const char* name;
        TypeCPortInfo port;
        const char* displayName;
        const char* data;
        const char* protocol;
        const char* headline;
        const char* subtitle;
        bool hasData;
    } cases[] = {
        {"idle", idle, "USB-C@1", "—", "—", "未连接任何设备", "插入线缆后即可查看能力", false},
        {"cc only", ccOnly, "端口@2", "无数据连接", "CC", "已连接", "CC", false},
        {"magsafe", magSafe, "magSAFE 3@1", "无数据连接", "MagSafe", "已连接", "MagSafe", false},
        {"pd 5", pd5, "USB-C@3", "无数据连接", "PD 5", "已连接", "PD 5", false},
        {"display", display, "USB-C@4", "无数据连接", "DisplayPort Alt Mode · PD 3.0", "已连接显示器",
         "通过 USB-C Alt Mode 传输 DisplayPort 视频", true},
        {"named display, not active", namedDisplay, "USB-C@4", "无数据连接", "DisplayPort Alt Mode", "已连接显示器",
         "通过 USB-C Alt Mode 传输 DisplayPort 视频", true},
        {"thunderbolt", thunderbolt, "USB-C@1", "Thunderbolt / USB4", "PD 3.1", "已连接", "PD 3.1", true},
        {"usb2 with options", usb2, "USB-C@1", "USB 2.0（480 Mbps）", "USB-PD", "已连接", "USB-PD", true},
        {"usb3 charger", usb3Charger, "USB-C@2", "USB 3.x", "PD 2.0", "已插入 · 65W 充电器", "正在供电。USB 3.x。", true},
        {"charger", plainCharger, "USB-C@2", "无数据连接", "USB-PD", "已插入 · 64W 充电器", "正在供电。无数据连接。", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.port.displayName(), c.displayName);
        // In every case the port's id is the same string as its display name.
        EXPECT_EQ(c.port.id(), c.displayName);
        EXPECT_EQ(c.port.conciseDataText(), c.data);
        EXPECT_EQ(c.port.conciseProtocolText(), c.protocol);
        EXPECT_EQ(c.port.detailHeadline(), c.headline);
        EXPECT_EQ(c.port.detailSubtitle(), c.subtitle);
        // A DisplayPort transport counts as a data connection even though the concise data text
        // reads 无数据连接.
        EXPECT_EQ(c.port.hasDataConnection(), c.hasData);
    }
}

// Volts drop decimals when whole and otherwise show two; amps always show two. Watts drop decimals
// when whole and otherwise show one, so 19980 mW gives 20.0W. A zero-power contract or a missing
// current gives no text.
TEST(TypeCPortDescriptions, PowerTexts) {
    EXPECT_EQ(charger("USB-C", 1, 20000, 3250, 65000).negotiatedContractText(), "20V @ 3.25A (65W)");
    EXPECT_EQ(charger("USB-C", 1, 9000, 2220, 19980).negotiatedContractText(), "9V @ 2.22A (20.0W)");
    EXPECT_EQ(charger("USB-C", 1, 14800, 3000, 44400).negotiatedContractText(), "14.80V @ 3.00A (44.4W)");
    EXPECT_EQ(charger("USB-C", 1, 5000, 0, 0).negotiatedContractText(), std::nullopt);
    auto noCurrent = charger("USB-C", 1, 5000, 0, 15000);
    noCurrent.negotiatedCurrentMA.reset();
    EXPECT_EQ(noCurrent.negotiatedContractText(), std::nullopt);

    TypeCPowerOption option{9000, 2220, 20000, false};
    // The option's power is rounded to whole watts, and its id joins millivolts and milliamps.
    EXPECT_EQ(option.displayText(), "9V @ 2.22A · 20W");
    EXPECT_EQ(option.id(), "9000-2220");
    auto p = port("USB-C", 1);
    EXPECT_EQ(p.chargerDeclaredMaxPowerMW(), std::nullopt);
    // The declared maximum is the largest option power whether or not that option is current; with
    // no options there is none.
    p.powerOptions = {{5000, 3000, 15000, false}, {20000, 5000, 100000, false}, {9000, 3000, 27000, true}};
    EXPECT_EQ(p.chargerDeclaredMaxPowerMW(), 100000);
}

// The primary inlet is the port with the highest negotiated power, and ties go to the earlier
// port, so only big qualifies. A port with no contract is never the inlet, even when it is the
// only port.
TEST(TypeCPortDescriptions, InletAndIndicatorRoles) {
    auto small = charger("USB-C", 1, 20000, 3000, 60000);
    auto big = charger("USB-C", 2, 20000, 4800, 96000);
    auto alsoBig = charger("USB-C", 3, 20000, 4800, 96000);
    auto device = port("USB-C", 4);
    device.transportsActive = {"CC", "USB3"};
    auto supplying = device;
    supplying.outboundPowerMW = 4500;
    std::vector<TypeCPortInfo> ports{small, big, alsoBig, device, supplying};
    EXPECT_FALSE(TypeCPortInfo::isPrimaryInlet(small, ports));
    EXPECT_TRUE(TypeCPortInfo::isPrimaryInlet(big, ports));
    EXPECT_FALSE(TypeCPortInfo::isPrimaryInlet(alsoBig, ports));
    EXPECT_FALSE(TypeCPortInfo::isPrimaryInlet(device, {device}));

    BatteryStatus live;
    live.hasLivePowerTelemetry = true;
    live.isPluggedIn = true;
    live.adapterInputPower = 0.04;
    // Live watts pass through only for the primary inlet, with telemetry present, plugged in and a
    // finite reading. 0.04 W is returned unchanged, since this check applies no threshold.
    EXPECT_EQ(TypeCPortInfo::liveInletWatts(big, ports, live), 0.04);
    EXPECT_EQ(TypeCPortInfo::liveInletWatts(small, ports, live), std::nullopt);
    BatteryStatus unplugged = live;
    unplugged.isPluggedIn = false;
    EXPECT_EQ(TypeCPortInfo::liveInletWatts(big, ports, unplugged), std::nullopt);
    BatteryStatus broken = live;
    broken.adapterInputPower = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TypeCPortInfo::liveInletWatts(big, ports, broken), std::nullopt);

    // A live input below 0.05 W does not make a port the inlet by itself...
    auto uncontracted = port("MagSafe 3", 1);
    uncontracted.isActive = true;
    uncontracted.negotiatedPowerMW = 0;
    EXPECT_EQ(uncontracted.connectionIndicatorRole({uncontracted}, live), Role::idle);
    // ...while a contract makes it powerIn whatever the live input.
    EXPECT_EQ(small.connectionIndicatorRole(ports, live), Role::powerIn);
    // A default BatteryStatus has no live data, yet the contract alone still makes the port
    // powerIn.
    EXPECT_EQ(big.connectionIndicatorRole(ports, BatteryStatus{}), Role::powerIn);
    EXPECT_EQ(supplying.connectionIndicatorRole(ports, live), Role::powerOut);
    // With no contract and no outbound power, a port whose transports carry data shows the data
    // role.
    EXPECT_EQ(device.connectionIndicatorRole(ports, live), Role::data);
    auto outActive = port("USB-C", 4);
    outActive.isPowerOutActive = true;
    // isPowerOutActive gives powerOut even with no outbound figure.
    EXPECT_EQ(outActive.connectionIndicatorRole({outActive}, live), Role::powerOut);
}

}  // namespace

// Two ports can carry the same display name (a description and number the
// registry repeats); only the first of two equal chargers is the inlet.
TEST(TypeCPortDescriptions, InletIsDecidedByPositionNotByName) {
    // first and second differ only in vendor ID, which the display name does not use.
    auto first = charger("USB-C", 1, 20000, 3000, 60000);
    auto second = charger("USB-C", 1, 20000, 3000, 60000);
    second.deviceVendorID = 0x05AC;  // same name, another port
    const std::vector<TypeCPortInfo> ports{first, second};
    // Equal names are asserted first, so the results below can only come from list position.
    ASSERT_EQ(ports[0].displayName(), ports[1].displayName());
    EXPECT_TRUE(TypeCPortInfo::isPrimaryInlet(ports[0], ports));
    EXPECT_FALSE(TypeCPortInfo::isPrimaryInlet(ports[1], ports));

    BatteryStatus live;
    live.hasLivePowerTelemetry = true;
    live.isPluggedIn = true;
    live.adapterInputPower = 42;
    // The live reading goes only to ports[0], the inlet chosen by position.
    EXPECT_EQ(TypeCPortInfo::liveInletWatts(ports[0], ports, live), 42);
    EXPECT_EQ(TypeCPortInfo::liveInletWatts(ports[1], ports, live), std::nullopt);

    // Entirely equal ports: the elements themselves still tell them apart.
    const std::vector<TypeCPortInfo> twins{first, first};
    // With fully equal values, only the first element is the inlet, so the decision cannot rest on
    // comparing values.
    EXPECT_TRUE(TypeCPortInfo::isPrimaryInlet(twins[0], twins));
    EXPECT_FALSE(TypeCPortInfo::isPrimaryInlet(twins[1], twins));
}
