/*
 * Models the machine's four ports and publishes them as registry entries. The constructor fixes
 * the ports, one of them the adapter inlet; attach changes the others, while portsLocked replaces
 * the inlet's attachment with whatever the adapter callback reports at read time. registry builds
 * a RegistryTree from that view through addPort, which adds a port entry, transport states and
 * power features, and it reuses the tree until an attach or the adapter's reported state changes.
 * toJson and describe render a port list for the command line. One mutex guards the ports and the
 * cache, and the adapter callback runs while it is held.
 */
#include "sim/MachinePorts.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/Format.h"

namespace kelvara::sim {

using platform::PropertyArray;
using platform::PropertyDict;
using platform::PropertyValue;

namespace {

constexpr int kUsbCType = 2;
// addPort treats a port as MagSafe only by this built-in type value, not by its description.
constexpr int kMagSafeType = 17;

// Class chains passed to RegistryTree::add, most specific class first and IOService last.
const std::vector<std::string> kPortChain{"IOPortTransportStateCC", "IOPortTransportState", "IOService"};
const std::vector<std::string> kPdComponentChain{"IOPortTransportComponentCCUSBPDSOP", "IOPortTransportComponent",
                                                 "IOService"};
const std::vector<std::string> kPowerSourceChain{"IOPortFeaturePowerSource", "IOPortFeature", "IOService"};

// Build the same kind of chain for a transport state or port feature named by the caller.
std::vector<std::string> stateChain(const std::string& name) { return {name, "IOPortTransportState", "IOService"}; }
std::vector<std::string> featureChain(const std::string& name) { return {name, "IOPortFeature", "IOService"}; }

PropertyValue integer(std::int64_t v) { return PropertyValue::integer(v); }
PropertyValue text(std::string s) { return PropertyValue::string(std::move(s)); }

PropertyValue texts(const std::vector<std::string>& list) {
    PropertyArray out;
    for (const auto& s : list) out.push_back(text(s));
    return PropertyValue::array(std::move(out));
}

// One fixed supply, in millivolts, milliamps and milliwatts.
struct Option {
    std::int64_t mv, ma, mw;
};

// Fixed supplies a USB-PD charger of this size advertises: 5 V always, the
// higher voltages once the charger is big enough; 3 A up to 15 V, then up
// to 5 A.
std::vector<Option> chargerOptions(double watts) {
    // Clamping to 0–250 W before rounding to whole milliwatts keeps negative or oversized inputs
    // inside the table's range.
    const std::int64_t mw = std::llround(std::clamp(watts, 0.0, 250.0) * 1000.0);
    std::vector<Option> out;
    // Each row gives a voltage, its current cap and the smallest charger size that offers it.
    const struct {
        std::int64_t mv, maxMa, minMw;
    } steps[] = {{5000, 3000, 0},          {9000, 3000, 18000},      {15000, 3000, 30000}, {20000, 5000, 40000},
                 {28000, 5000, 101000},    {36000, 5000, 141000},    {48000, 5000, 181000}};
    for (const auto& s : steps) {
        if (mw < s.minMw) continue;
        // Current is the charger's power over the voltage, cut down to a multiple of 10 mA and
        // capped. A 60 W charger gives 5 V, 9 V (6660 uncapped), 15 V and 20 V (60000/20 = 3000)
        // all at 3000 mA; 28 V needs 101 W and is skipped.
        std::int64_t ma = std::min<std::int64_t>(s.maxMa, mw * 1000 / s.mv / 10 * 10);
        // At 0 W even the 5 V row gets 0 mA, so the list comes back empty.
        if (ma <= 0) continue;
        // The option's power comes from the capped current: 9 V × 3000 mA = 27000 mW, not the
        // charger's full size.
        out.push_back({s.mv, ma, s.mv * ma / 1000});
    }
    return out;
}

// The index keeps each option's UUID distinct within one list.
PropertyDict optionDict(const Option& o, int index) {
    return {{"Voltage (mV)", integer(o.mv)},
            {"Max Current (mA)", integer(o.ma)},
            {"Max Power (mW)", integer(o.mw)},
            {"UUID", text(format("5D0A11C2-0000-4000-8000-%012d", index))}};
}

// Four bytes, least significant first: 0x12345678 gives 78 56 34 12.
std::vector<std::uint8_t> littleEndian(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// CC is active for anything attached; a device adds the data transports its kind uses. The final
// return covers values outside the listed ones.
std::vector<std::string> activeTransports(const PortAttachment& a) {
    switch (a.kind) {
        case PortAttachment::Kind::empty: return {};
        case PortAttachment::Kind::charger: return {"CC"};
        case PortAttachment::Kind::device: break;
    }
    switch (a.device) {
        case PortDevice::usb2: return {"CC", "USB2"};
        case PortDevice::usb3: return {"CC", "USB2", "USB3"};
        case PortDevice::thunderbolt: return {"CC", "CIO"};
        case PortDevice::display: return {"CC", "DisplayPort"};
    }
    return {};
}

// Short names used by toJson and describe; values outside the listed ones give an empty string.
const char* deviceName(PortDevice d) {
    switch (d) {
        case PortDevice::usb2: return "usb2";
        case PortDevice::usb3: return "usb3";
        case PortDevice::thunderbolt: return "tb";
        case PortDevice::display: return "display";
    }
    return "";
}

// Adds one port's subtree: a top-level port entry, a transport state with any vendor and product
// IDs, a PD component when something is attached, a data state per device kind, power in and, on
// USB-C, power out.
void addPort(RegistryTree& tree, const MachinePorts::Port& port) {
    const PortAttachment& a = port.attachment;
    const bool magSafe = port.builtInType == kMagSafeType;
    const bool attached = a.kind != PortAttachment::Kind::empty;
    // MagSafe supports only CC; USB-C lists all five transports whatever is attached.
    const std::vector<std::string> supported =
        magSafe ? std::vector<std::string>{"CC"} : std::vector<std::string>{"CC", "USB2", "USB3", "CIO", "DisplayPort"};
    // Added with no parent; the later entries of this port hang from the returned handle.
    auto parent = tree.add(std::nullopt, {magSafe ? "AppleMagSafePort" : "AppleTypeCPort", "IOPort", "IOService"},
                           {{"TransportsActive", texts(activeTransports(a))},
                            {"TransportsSupported", texts(supported)},
                            {"ConnectionActive", PropertyValue::boolean(attached)}});

    PropertyDict portProps{{"ParentPortNumber", integer(port.number)},
                           {"ParentPortTypeDescription", text(port.typeDescription)},
                           {"ParentBuiltInPortType", integer(port.builtInType)},
                           {"Active", PropertyValue::boolean(attached)}};
    if (a.vendorID) portProps["Vendor ID (SOP)"] = integer(*a.vendorID);
    if (a.productID) portProps["Product ID (SOP)"] = integer(*a.productID);
    auto entry = tree.add(parent, kPortChain, std::move(portProps));
    // Anything attached, chargers included, gets a PD component; a missing ID is written as 0.
    if (attached) {
        // The partner's identity header and product objects.
        PropertyArray vdos{PropertyValue::data(littleEndian(0x6c000000u | a.vendorID.value_or(0))),
                           PropertyValue::data(littleEndian(0)),
                           PropertyValue::data(littleEndian(static_cast<std::uint32_t>(a.productID.value_or(0)) << 16))};
        // The product ID sits in the upper 16 bits of the third object: product 0x1234 gives the
        // bytes 00 00 34 12.
        tree.add(entry, kPdComponentChain,
                 {{"Specification Revision", integer(3)}, {"VDOs", PropertyValue::array(std::move(vdos))}});
    }

    // Data-rate entries hang from the port entry, not the transport state; USB 3 adds both the
    // USB2 and USB3 states.
    if (a.kind == PortAttachment::Kind::device) {
        switch (a.device) {
            case PortDevice::usb2:
                tree.add(parent, stateChain("IOPortTransportStateUSB2"), {{"DataRateDescription", text("480 Mbps")}});
                break;
            case PortDevice::usb3:
                tree.add(parent, stateChain("IOPortTransportStateUSB2"), {{"DataRateDescription", text("480 Mbps")}});
                tree.add(parent, stateChain("IOPortTransportStateUSB3"), {{"DataRateDescription", text("10 Gbps")}});
                break;
            case PortDevice::thunderbolt:
                tree.add(parent, stateChain("IOPortTransportStateCIO"), {{"DataRateDescription", text("40 Gbps")}});
                break;
            case PortDevice::display:
                tree.add(parent, stateChain("IOPortTransportStateDisplayPort"), {{"ProductName", text("Display")}});
                break;
        }
    }

    // Every port gets a power-in feature; only a charger adds a power source under it.
    auto powerIn = tree.add(parent, featureChain("IOPortFeaturePowerIn"), {{"FeatureTypeDescription", text("Power In")}});
    if (a.kind == PortAttachment::Kind::charger) {
        auto options = chargerOptions(a.chargerWatts);
        PropertyArray list;
        // Option indexes start at 0 and follow the table's rising voltages.
        for (std::size_t i = 0; i < options.size(); ++i) list.push_back(PropertyValue::dict(optionDict(options[i], int(i))));
        PropertyDict source{{"PowerSourceName", text("USB-PD")}, {"PowerSourceOptions", PropertyValue::array(list)}};
        // The charger's highest voltage wins.
        if (!options.empty()) {
            // options.back() is the highest voltage offered: a 30 W charger offers 5, 9 and 15 V,
            // and 15 V at 2000 mA wins with index 2.
            source["WinningPowerSourceOption"] = PropertyValue::dict(optionDict(options.back(), int(options.size() - 1)));
        }
        tree.add(powerIn, kPowerSourceChain, std::move(source));
    }
    if (!magSafe) {
        // Only a device with a positive supply makes power out active; a charger on a USB-C port
        // leaves it inactive.
        const bool supplying = a.kind == PortAttachment::Kind::device && a.supplyMW > 0;
        auto powerOut = tree.add(parent, featureChain("IOPortFeaturePowerOut"),
                                 {{"FeatureTypeDescription", text("Power Out")}, {"Active", PropertyValue::boolean(supplying)}});
        if (supplying) {
            // Power out is always 5 V; the default 4500 mW supply gives 4500 × 1000 / 5000 = 900
            // mA.
            PropertyDict winning{{"Voltage (mV)", integer(5000)},
                                 {"Max Current (mA)", integer(a.supplyMW * 1000 / 5000)},
                                 {"Max Power (mW)", integer(a.supplyMW)}};
            tree.add(powerOut, kPowerSourceChain,
                     {{"PowerSourceName", text("Type-C Current")},
                      {"WinningPowerSourceOption", PropertyValue::dict(std::move(winning))},
                      {"Active", PropertyValue::boolean(true)}});
        }
    }
}

}  // namespace

MachinePorts::MachinePorts(const MachineProfile& profile, std::function<AdapterPlug()> adapter)
    : adapter_(std::move(adapter)) {
    // Apple silicon charges through MagSafe; Intel through its first USB-C port.
    int number = 1;
    // On Apple silicon MagSafe takes number 1 and is the inlet, so USB-C is 2 to 4; otherwise
    // USB-C 1 is the inlet and the ports are 1 to 4.
    if (profile.isAppleSilicon()) ports_.push_back(Port{number++, "MagSafe 3", kMagSafeType, true, {}});
    while (ports_.size() < 4) {
        ports_.push_back(Port{number, "USB-C", kUsbCType, number == 1, {}});
        ++number;
    }
}

// Works on a copy so the stored inlet attachment never changes; the adapter callback runs under
// the caller's lock. With no callback the adapter reads as disconnected and the inlet shows empty.
std::vector<MachinePorts::Port> MachinePorts::portsLocked() const {
    std::vector<Port> out = ports_;
    AdapterPlug plug = adapter_ ? adapter_() : AdapterPlug{};
    for (auto& p : out) {
        if (!p.isInlet) continue;
        p.attachment = {};
        if (plug.connected) {
            p.attachment.kind = PortAttachment::Kind::charger;
            p.attachment.chargerWatts = plug.watts;
        }
    }
    return out;
}

std::vector<MachinePorts::Port> MachinePorts::ports() const {
    std::lock_guard lock(mutex_);
    return portsLocked();
}

// A matching inlet returns inlet untouched, and no match returns noSuchPort; otherwise the whole
// attachment is replaced.
MachinePorts::Change MachinePorts::attach(int number, PortAttachment attachment) {
    std::lock_guard lock(mutex_);
    for (auto& p : ports_) {
        if (p.number != number) continue;
        if (p.isInlet) return Change::inlet;
        p.attachment = std::move(attachment);
        // Bumping the generation makes the next registry() call rebuild instead of reusing its
        // cache.
        ++attachGeneration_;
        return Change::done;
    }
    return Change::noSuchPort;
}

std::shared_ptr<const RegistryTree> MachinePorts::registry() const {
    std::lock_guard lock(mutex_);
    AdapterPlug plug = adapter_ ? adapter_() : AdapterPlug{};
    // The cache is reused only when no attach happened and the adapter reports the same connection
    // and exactly the same wattage as at the last build.
    if (cached_ && cachedGeneration_ == attachGeneration_ && cachedAdapter_.connected == plug.connected &&
        cachedAdapter_.watts == plug.watts) {
        return cached_;
    }
    // Each rebuild passes the constructor a count one higher than the last; callers holding an
    // earlier tree keep it through their shared pointer.
    auto tree = std::make_shared<RegistryTree>(++treeGeneration_);
    for (const auto& p : portsLocked()) addPort(*tree, p);
    cached_ = std::move(tree);
    cachedGeneration_ = attachGeneration_;
    cachedAdapter_ = plug;
    return cached_;
}

// Renders whatever list it is given; only the fields of the attachment's kind are written, so a
// charger adds watts but no vendor.
nlohmann::json MachinePorts::toJson(const std::vector<Port>& ports) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : ports) {
        const PortAttachment& a = p.attachment;
        nlohmann::json j{{"number", p.number}, {"type", p.typeDescription}, {"inlet", p.isInlet}};
        switch (a.kind) {
            case PortAttachment::Kind::empty: j["attached"] = "empty"; break;
            case PortAttachment::Kind::charger:
                j["attached"] = "charger";
                j["watts"] = a.chargerWatts;
                break;
            case PortAttachment::Kind::device:
                j["attached"] = deviceName(a.device);
                if (a.vendorID) j["vendor"] = *a.vendorID;
                if (a.productID) j["product"] = *a.productID;
                j["supplyMW"] = a.supplyMW;
                break;
        }
        out.push_back(std::move(j));
    }
    return out;
}

// One line per port, such as "port 1  MagSafe 3 (adapter inlet): charger 96 W"; IDs print as four
// hex digits, 18 as 0x0012.
std::string MachinePorts::describe(const std::vector<Port>& ports) {
    std::string out;
    for (const auto& p : ports) {
        const PortAttachment& a = p.attachment;
        out += format("port %d  %s%s: ", p.number, p.typeDescription.c_str(), p.isInlet ? " (adapter inlet)" : "");
        switch (a.kind) {
            case PortAttachment::Kind::empty: out += "empty"; break;
            // %.0f rounds the wattage to whole watts.
            case PortAttachment::Kind::charger: out += format("charger %.0f W", a.chargerWatts); break;
            case PortAttachment::Kind::device:
                out += deviceName(a.device);
                if (a.vendorID) out += format(" vendor 0x%04X", *a.vendorID);
                if (a.productID) out += format(" product 0x%04X", *a.productID);
                out += format(" supply %lld mW", static_cast<long long>(a.supplyMW));
                break;
        }
        out += "\n";
    }
    return out;
}

}  // namespace kelvara::sim
