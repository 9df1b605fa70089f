/*
 * Builds registries entry by entry with RegistryFixture, then uses the in-process IOKit
 * simulation, to check how TypeCPortService turns registry entries into TypeCPortInfo values. A
 * port is an entry with the kPort class chain under a kParent entry; transport components, power
 * features and power sources hang below the port or the parent. When the port's and the parent's
 * children set the same field, the parent's entry is read later and wins. The static conversion
 * helpers are checked on their own against odd property types.
 */
#include "app/model/TypeCPortService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sim/InProcessIOKit.h"
#include "sim/Machine.h"
#include "support/RegistryFixture.h"

using kelvara::app::TypeCPortInfo;
using kelvara::app::TypeCPortService;
using kelvara::app::TypeCPowerOption;
using kelvara::platform::PropertyArray;
using kelvara::platform::PropertyDict;
using kelvara::platform::PropertyValue;
using kelvara::test::RegistryFixture;

namespace {

using Id = RegistryFixture::Id;

// One-letter builders keep the property tables compact; each wraps the matching PropertyValue
// factory.
PropertyValue I(std::int64_t v) { return PropertyValue::integer(v); }
PropertyValue R(double v) { return PropertyValue::real(v); }
PropertyValue B(bool v) { return PropertyValue::boolean(v); }
PropertyValue S(const char* v) { return PropertyValue::string(v); }
PropertyValue D(PropertyDict d) { return PropertyValue::dict(std::move(d)); }
PropertyValue A(PropertyArray a) { return PropertyValue::array(std::move(a)); }
PropertyValue Bytes(std::vector<std::uint8_t> b) { return PropertyValue::data(std::move(b)); }

// Class chains run from the most derived class to IOService; the service recognises entries by
// these names.
const std::vector<std::string> kPort{"IOPortTransportStateCC", "IOPortTransportState", "IOService"};
const std::vector<std::string> kParent{"AppleTypeCPort", "IOPort", "IOService"};
const std::vector<std::string> kPdSop{"IOPortTransportComponentCCUSBPDSOP", "IOService"};
const std::vector<std::string> kDisplay{"IOPortTransportStateDisplayPort", "IOPortTransportState", "IOService"};
const std::vector<std::string> kPowerIn{"IOPortFeaturePowerIn", "IOPortFeature", "IOService"};
const std::vector<std::string> kPowerOut{"IOPortFeaturePowerOut", "IOPortFeature", "IOService"};
const std::vector<std::string> kFeature{"IOPortFeature", "IOService"};
const std::vector<std::string> kSource{"IOPortFeaturePowerSource", "IOPortFeature", "IOService"};

// Builds a power option dictionary with the registry's key names. The UUID is added only when
// given and is what matching against the winning option uses first.
PropertyValue option(std::int64_t mv, std::int64_t ma, std::int64_t mw, const char* uuid = nullptr) {
    PropertyDict d{{"Voltage (mV)", I(mv)}, {"Max Current (mA)", I(ma)}, {"Max Power (mW)", I(mw)}};
    if (uuid) d["UUID"] = S(uuid);
    return D(std::move(d));
}

// One port under its parent; returns {parent, port}.
std::pair<Id, Id> addPort(RegistryFixture& r, PropertyDict portProps = {{"ParentPortNumber", I(1)}},
                          PropertyDict parentProps = {}) {
    // The parent sits at the registry root. The default port properties give only ParentPortNumber
    // 1.
    Id parent = r.add(std::nullopt, kParent, std::move(parentProps));
    Id port = r.add(parent, kPort, std::move(portProps));
    return {parent, port};
}

TypeCPortInfo onlyPort(RegistryFixture& r) {
    auto ports = TypeCPortService(r).readPorts();
    // The size check is a non-fatal expectation, so an empty result falls back to a default port
    // instead of calling front() on an empty vector.
    EXPECT_EQ(ports.size(), 1u);
    return ports.empty() ? TypeCPortInfo{} : ports.front();
}

// Integers pass through and reals are truncated toward zero, so 96.9 gives 96 and -2.5 gives -2.
// NaN, infinities and reals beyond the int64 range of about ±9.22e18 give nothing. Strings,
// booleans, arrays and a null pointer are not converted.
TEST(TypeCPortConversions, RegistryNumbersAndTextLists) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        PropertyValue value;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {I(-7), -7},         {R(96.9), 96},  {R(-2.5), -2},   {R(nan), std::nullopt}, {R(inf), std::nullopt},
        {R(-inf), std::nullopt}, {R(9.3e18), std::nullopt}, {R(-9.3e18), std::nullopt}, {S("5"), std::nullopt},
        {B(true), std::nullopt}, {A({I(1)}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeCPortService::intValue(&c.value), c.expected);
    EXPECT_EQ(TypeCPortService::intValue(nullptr), std::nullopt);

    PropertyValue mixed = A({S("CC"), I(2), S("USB3"), B(true)});
    // Only string elements are kept, in their order; a value that is not an array yields an empty
    // list.
    EXPECT_EQ(TypeCPortService::stringArray(&mixed), (std::vector<std::string>{"CC", "USB3"}));
    PropertyValue notList = S("CC");
    EXPECT_TRUE(TypeCPortService::stringArray(&notList).empty());

    PropertyValue hugePower = D({{"Voltage (mV)", I(5000)}, {"Max Current (mA)", I(3000)}, {"Max Power (mW)", R(1e300)}});
    // One unconvertible field, here a power of 1e300 mW, rejects the whole option.
    EXPECT_EQ(TypeCPortService::parsePowerOptionDict(&hugePower), std::nullopt);
}

// A NaN port number falls back to 0. The string vendor ID is not parsed, so Metadata's integer
// fills it, while the entry's own product integer beats Metadata's. The cable vendor comes from
// Metadata's SOP1 key, and with no SOP1 product the cable product stays empty.
TEST(TypeCPortService, IdentityWithDefaultsAndMetadataFallback) {
    RegistryFixture r;
    addPort(r, {{"ParentPortNumber", R(std::nan(""))},
                {"Vendor ID (SOP)", S("0x05AC")},
                {"Product ID (SOP)", I(0x1234)},
                {"Metadata", D({{"Vendor ID (SOP)", I(0x05AC)}, {"Product ID (SOP)", I(1)}, {"Vendor ID (SOP1)", I(7)}})}});
    TypeCPortInfo port = onlyPort(r);
    EXPECT_EQ(port.portNumber, 0);
    EXPECT_EQ(port.builtInPortType, 0);
    EXPECT_EQ(port.portTypeDescription, "");
    EXPECT_EQ(port.deviceVendorID, 0x05AC);
    EXPECT_EQ(port.deviceProductID, 0x1234);  // the entry's own integer wins
    EXPECT_EQ(port.cableVendorID, 7);
    EXPECT_EQ(port.cableProductID, std::nullopt);
    EXPECT_FALSE(port.isActive);

    RegistryFixture builtIn;
    // The description is read from the ParentBuiltInPortTypeDescription key on the port entry.
    addPort(builtIn, {{"ParentBuiltInPortTypeDescription", S("USB-C")}});
    EXPECT_EQ(onlyPort(builtIn).portTypeDescription, "USB-C");
}

// Ports sort by built-in type, then number, so (2,3), (2,1), (1,9) become (1,9), (2,1), (2,3). The
// unreadable fourth port is left out rather than defaulted, and a failed registry lookup gives an
// empty list.
TEST(TypeCPortService, SortsByTypeThenNumberAndSkipsUnreadableEntries) {
    RegistryFixture r;
    for (auto [type, number] : {std::pair{2, 3}, {2, 1}, {1, 9}}) {
        addPort(r, {{"ParentBuiltInPortType", I(type)}, {"ParentPortNumber", I(number)}});
    }
    r.unreadable.insert(addPort(r, {{"ParentPortNumber", I(4)}}).second);
    std::vector<std::pair<std::int64_t, std::int64_t>> order;
    for (const auto& p : TypeCPortService(r).readPorts()) order.emplace_back(p.builtInPortType, p.portNumber);
    EXPECT_EQ(order, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 9}, {2, 1}, {2, 3}}));

    r.lookupFails = true;
    EXPECT_TRUE(TypeCPortService(r).readPorts().empty());
}

// Transport lists come from the parent. ConnectionActive accepts a boolean or an integer that is
// nonzero; a string counts as inactive.
TEST(TypeCPortService, ParentTransportsAndConnection) {
    struct Case {
        PropertyValue connection;
        bool active;
    } cases[] = {{B(true), true}, {B(false), false}, {I(2), true}, {I(0), false}, {S("yes"), false}};
    for (const auto& c : cases) {
        RegistryFixture r;
        addPort(r, {}, {{"TransportsActive", A({S("CC"), S("USB2")})}, {"TransportsSupported", A({S("CC")})},
                        {"ConnectionActive", c.connection}});
        TypeCPortInfo port = onlyPort(r);
        EXPECT_EQ(port.transportsActive, (std::vector<std::string>{"CC", "USB2"}));
        EXPECT_EQ(port.transportsSupported, (std::vector<std::string>{"CC"}));
        EXPECT_EQ(port.isActive, c.active);
    }
    RegistryFixture entryActive;
    // An Active flag on the port entry also marks the port active.
    addPort(entryActive, {{"Active", B(true)}});
    EXPECT_TRUE(onlyPort(entryActive).isActive);
}

// Each VDO blob is read as one little-endian 32-bit word from its first four bytes. The three-byte
// blob is skipped, and the eight-byte blob yields only 0x12345678.
TEST(TypeCPortService, ComponentsOnPortThenParentAndVdoBytes) {
    RegistryFixture r;
    auto [parent, port] = addPort(r);
    r.add(port, kPdSop, {{"Specification Revision", I(3)},
                         {"VDOs", A({Bytes({1, 2, 3}), Bytes({0x78, 0x56, 0x34, 0x12, 9, 9, 9, 9}), Bytes({1, 0, 0, 0})})}});
    r.add(port, kDisplay, {{"ProductName", S("Studio Display")}});
    // The parent's components come later and overwrite, even with nothing.
    r.add(parent, kDisplay, {});
    Id unreadable = r.add(parent, kPdSop, {{"Specification Revision", I(9)}});
    // The unreadable parent component is ignored, so revision 9 never replaces 3.
    r.unreadable.insert(unreadable);
    TypeCPortInfo info = onlyPort(r);
    EXPECT_EQ(info.pdSpecRevision, 3);
    EXPECT_EQ(info.vdos, (std::vector<std::uint32_t>{0x12345678u, 1u}));
    EXPECT_EQ(info.displayProductName, std::nullopt);

    RegistryFixture fromMetadata;
    auto ids = addPort(fromMetadata);
    // VDOs that are not data fall back to Metadata's list, where bytes AC 05 00 6C give
    // 0x6C0005AC. With no revision key the revision stays empty.
    fromMetadata.add(ids.second, kPdSop,
                     {{"VDOs", S("not data")}, {"Metadata", D({{"VDOs", A({Bytes({0xAC, 0x05, 0, 0x6C})})}})}});
    TypeCPortInfo viaMetadata = onlyPort(fromMetadata);
    EXPECT_EQ(viaMetadata.vdos, (std::vector<std::uint32_t>{0x6C0005ACu}));
    EXPECT_EQ(viaMetadata.pdSpecRevision, std::nullopt);
}

// The USB-PD source's winning option becomes the contract and marks the port active. Options are
// listed from highest power down, the winning one is flagged by its UUID, and the incomplete
// dictionary and the string are dropped.
TEST(TypeCPortService, UsbPdChargerContractAndOptions) {
    RegistryFixture r;
    auto [parent, port] = addPort(r);
    Id powerIn = r.add(parent, kPowerIn);
    r.add(powerIn, kSource,
          {{"PowerSourceName", S("USB-PD")},
           {"WinningPowerSourceOption", option(20000, 3250, 65000, "b")},
           {"PowerSourceOptions",
            A({option(5000, 3000, 15000, "a"), option(20000, 3250, 65000, "b"), option(15000, 3000, 45000, "c"),
               D({{"Voltage (mV)", I(9000)}}), S("junk")})}});
    // A non-PD source afterwards does not overwrite the contract.
    r.add(powerIn, kSource, {{"PowerSourceName", S("Brick ID")}, {"WinningPowerSourceOption", option(5000, 1000, 5000)}});
    TypeCPortInfo info = onlyPort(r);
    EXPECT_EQ(info.negotiatedVoltageMV, 20000);
    EXPECT_EQ(info.negotiatedCurrentMA, 3250);
    EXPECT_EQ(info.negotiatedPowerMW, 65000);
    EXPECT_TRUE(info.isActive);
    EXPECT_EQ(info.powerOptions, (std::vector<TypeCPowerOption>{
                                     {20000, 3250, 65000, true}, {15000, 3000, 45000, false}, {5000, 3000, 15000, false}}));

    // A later USB-PD source (named in any case) does overwrite.
    r.add(powerIn, kSource, {{"PowerSourceName", S("Internal usb-pd Port")},
                             {"WinningPowerSourceOption", option(9000, 2000, 18000)}});
    // The third source's name contains usb-pd in lower case, so its 18 W option replaces the
    // earlier contract.
    EXPECT_EQ(onlyPort(r).negotiatedPowerMW, 18000);
}

// Without a UUID on the winning option, any option with the same voltage and current is current,
// so x and y are both flagged although their powers differ.
TEST(TypeCPortService, WinningOptionWithoutUuidMarksEveryMatchingVoltageAndCurrent) {
    RegistryFixture r;
    auto [parent, port] = addPort(r);
    Id powerIn = r.add(parent, kPowerIn);
    r.add(powerIn, kSource, {{"PowerSourceName", S("USB-PD")},
                             {"WinningPowerSourceOption", option(9000, 3000, 27000)},
                             {"PowerSourceOptions", A({option(9000, 3000, 27000, "x"), option(9000, 3000, 26000, "y"),
                                                       option(5000, 3000, 15000)})}});
    auto options = onlyPort(r).powerOptions;
    ASSERT_EQ(options.size(), 3u);
    EXPECT_TRUE(options[0].isCurrent);
    EXPECT_TRUE(options[1].isCurrent);
    EXPECT_FALSE(options[2].isCurrent);
}

// Outbound power is the winning option's milliwatts from a source under a power-out feature. The
// port counts as supplying when the feature is active or the outbound power is positive, so 0 mW
// records 0 but does not count. A plain IOPortFeature counts as power-out only when its
// description says Power Out. An unreadable power-out feature still reports its source, and the
// 7500 mW alone makes it supplying.
TEST(TypeCPortService, PowerOutFeatures) {
    struct Case {
        const char* name;
        std::vector<std::string> featureChain;
        PropertyDict feature;
        std::optional<PropertyValue> winning;
        bool readable;
        std::optional<std::int64_t> outbound;
        bool supplying;
    } cases[] = {
        {"inactive, no winning option", kPowerOut, {{"Active", B(false)}}, std::nullopt, true, std::nullopt, false},
        {"winning 0 mW", kPowerOut, {}, option(5000, 0, 0), true, 0, false},
        {"winning 4.5 W", kPowerOut, {}, option(5000, 900, 4500), true, 4500, true},
        {"active feature", kPowerOut, {{"Active", B(true)}}, std::nullopt, true, std::nullopt, true},
        {"by its description", kFeature, {{"FeatureTypeDescription", S("Power Out")}}, option(5000, 3000, 15000), true,
         15000, true},
        {"other feature", kFeature, {{"FeatureTypeDescription", S("Power In")}}, option(5000, 3000, 15000), true,
         std::nullopt, false},
        {"unreadable power-out", kPowerOut, {{"Active", B(true)}}, option(5000, 1500, 7500), false, 7500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryFixture r;
        auto [parent, port] = addPort(r);
        Id feature = r.add(parent, c.featureChain, c.feature);
        if (!c.readable) r.unreadable.insert(feature);
        PropertyDict source{{"PowerSourceName", S("Type-C Current")}};
        if (c.winning) source["WinningPowerSourceOption"] = *c.winning;
        // The power source hangs below the feature, which in turn hangs below the parent.
        r.add(feature, kSource, source);
        TypeCPortInfo info = onlyPort(r);
        EXPECT_EQ(info.outboundPowerMW, c.outbound);
        EXPECT_EQ(info.isPowerOutActive, c.supplying);
    }
}

// Unknown vendor IDs print as 0x plus four upper-case hex digits, so 4660 gives 0x1234 and 0xAB
// gives 0x00AB.
TEST(TypeCPortService, VendorNames) {
    EXPECT_EQ(TypeCPortService::vendorDisplayName(0x05AC), "Apple");
    EXPECT_EQ(TypeCPortService::vendorDisplayName(0x057E), "任天堂");
    EXPECT_EQ(TypeCPortService::vendorDisplayName(0x2001), "D-Link");
    EXPECT_EQ(TypeCPortService::vendorDisplayName(4660), "0x1234");
    EXPECT_EQ(TypeCPortService::vendorDisplayName(0xAB), "0x00AB");
}

// The simulated machine has four ports, and USB-C sorts before MagSafe, so MagSafe is last. The
// USB 3 device attached to port 3 is read back at index 1 with its vendor ID and 4500 mW outbound.
// The 96 W adapter appears as a 20 V, 4.80 A contract.
TEST(TypeCPortService, ReadsTheSimulatedMacsPorts) {
    kelvara::sim::Machine machine;
    kelvara::platform::sim::InProcessIOKit iokit(machine, false);
    machine.setAdapterWatts(96);
    ASSERT_EQ(machine.ports().attach(3, {kelvara::sim::PortAttachment::Kind::device, 0, kelvara::sim::PortDevice::usb3,
                                         0x05AC, 0x1460, 4500}),
              kelvara::sim::MachinePorts::Change::done);
    auto ports = TypeCPortService(iokit).readPorts();
    ASSERT_EQ(ports.size(), 4u);
    // USB-C sorts before MagSafe.
    const TypeCPortInfo& magSafe = ports.back();
    EXPECT_EQ(magSafe.displayName(), "MagSafe 3@1");
    EXPECT_EQ(magSafe.detailHeadline(), "已插入 · 96W 充电器");
    EXPECT_EQ(magSafe.negotiatedContractText(), "20V @ 4.80A (96W)");
    EXPECT_EQ(magSafe.chargerDeclaredMaxPowerMW(), 96000);
    EXPECT_EQ(ports[1].displayName(), "USB-C@3");
    EXPECT_EQ(ports[1].conciseDataText(), "USB 3.x");
    EXPECT_EQ(ports[1].deviceVendorID, 0x05AC);
    EXPECT_EQ(ports[1].outboundPowerMW, 4500);
    EXPECT_EQ(ports[0].detailHeadline(), "未连接任何设备");

    machine.setAdapterConnected(false);
    // With the adapter disconnected, the MagSafe port reads as having nothing connected.
    EXPECT_EQ(TypeCPortService(iokit).readPorts().back().detailHeadline(), "未连接任何设备");
    // Attaching to port 1 is answered with inlet rather than done, and a port number the machine
    // lacks gives noSuchPort.
    EXPECT_EQ(machine.ports().attach(1, {}), kelvara::sim::MachinePorts::Change::inlet);
    EXPECT_EQ(machine.ports().attach(9, {}), kelvara::sim::MachinePorts::Change::noSuchPort);

    kelvara::sim::Machine intel(kelvara::sim::MachineProfile::intel());
    kelvara::platform::sim::InProcessIOKit intelKit(intel, false);
    // The intel profile also reports four ports, with the charger contract on USB-C@1, which sorts
    // first.
    auto intelPorts = TypeCPortService(intelKit).readPorts();
    ASSERT_EQ(intelPorts.size(), 4u);
    EXPECT_EQ(intelPorts[0].displayName(), "USB-C@1");
    EXPECT_EQ(intelPorts[0].negotiatedContractText(), "20V @ 4.80A (96W)");
}

}  // namespace
