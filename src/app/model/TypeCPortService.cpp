/*
 * Reads USB-C port records from the I/O registry through iokit_ and builds TypeCPortInfo values.
 * readPorts matches the port-state entries, and readPort takes identity fields from each entry or
 * its Metadata dictionary. readChildren fills a PortChildren in a fixed order: the entry's
 * children, then the parent's transport lists and connection flag, then the parent's children,
 * then its power-in and power-out features. A later pass can overwrite a field an earlier pass
 * set. The static helpers turn loosely typed property values into plain ones and return empty
 * results for missing or mistyped values instead of failing.
 */
#include "app/model/TypeCPortService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "base/Format.h"

namespace kelvara::app {

using platform::io_registry_entry_t;
using platform::PropertyDict;
using platform::PropertyValue;

namespace {

const char* const kPortClass = "IOPortTransportStateCC";
const char* const kPdComponentClass = "IOPortTransportComponentCCUSBPDSOP";
const char* const kDisplayPortClass = "IOPortTransportStateDisplayPort";
const char* const kUsb2Class = "IOPortTransportStateUSB2";
const char* const kPowerInClass = "IOPortFeaturePowerIn";
const char* const kPowerOutClass = "IOPortFeaturePowerOut";
const char* const kPowerSourceClass = "IOPortFeaturePowerSource";

// The pointer refers into dict and is valid only while dict lives. A missing key gives null, which
// every helper below accepts.
const PropertyValue* find(const PropertyDict& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// Only string values count; a number under the key reads as missing.
std::optional<std::string> textOf(const PropertyValue* value) {
    if (const std::string* s = value ? value->asString() : nullptr) return *s;
    return std::nullopt;
}

// A missing value, or one asBoolean cannot read, counts as false.
bool isTrue(const PropertyValue* value) { return value && value->asBoolean().value_or(false); }

// Vendor-defined objects: a list made only of data items.
const platform::PropertyArray* dataList(const PropertyValue* value) {
    // One non-data element rejects the whole list, so the caller falls back to Metadata instead of
    // using part of it.
    const platform::PropertyArray* list = value ? value->asArray() : nullptr;
    if (!list) return nullptr;
    for (const auto& item : *list) {
        if (!item.isData()) return nullptr;
    }
    return list;
}

// Lowercases the name, so "USB-PD Source" and "usb-pd sink" both match.
bool containsUsbPd(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("usb-pd") != std::string::npos;
}

// Built once, on first call, as a function-local static; an ID not in the table is shown in hex by
// vendorDisplayName.
const std::map<std::int64_t, std::string>& usbifVendors() {
    static const std::map<std::int64_t, std::string> vendors{
        {0x05AC, "Apple"},        {0x045E, "Microsoft"},      {0x8087, "Intel"},
        {0x057E, "任天堂"},       {0x046D, "Logitech"},       {0x0CF3, "Qualcomm"},
        {0x18D1, "Google"},       {0x1532, "Razer"},          {0x148F, "Ralink"},
        {0x04E8, "Samsung"},      {0x0B05, "ASUSTeK"},        {0x0424, "Microchip"},
        {0x2717, "Xiaomi"},       {0x17EF, "Lenovo"},         {0x05E3, "Genesys Logic"},
        {0x12D1, "Huawei"},       {0x03F0, "HP"},             {0x2109, "VIA Labs"},
        {0x22D9, "OPPO"},         {0x0489, "Foxconn"},        {0x1A40, "Terminus"},
        {0x2D01, "OnePlus"},      {0x0930, "Toshiba"},        {0x090C, "Silicon Motion"},
        {0x19D2, "ZTE"},          {0x0781, "SanDisk"},        {0x0403, "FTDI"},
        {0x0E8D, "MediaTek"},     {0x0951, "Kingston"},       {0x10C4, "Silicon Labs"},
        {0x22B8, "Motorola"},     {0x1058, "Western Digital"}, {0x04F2, "Chicony"},
        {0x1004, "LG"},           {0x0BC2, "Seagate"},        {0x0C45, "Microdia"},
        {0x04B8, "Seiko Epson"},  {0x152D, "JMicron"},        {0x1D6B, "Linux Foundation"},
        {0x04A9, "Canon"},        {0x0BDA, "Realtek"},        {0x2001, "D-Link"},
    };
    return vendors;
}

}  // namespace

std::string TypeCPortService::vendorDisplayName(std::int64_t vendorID) {
    const auto& vendors = usbifVendors();
    if (auto it = vendors.find(vendorID); it != vendors.end()) return it->second;
    return format("0x%04llX", static_cast<unsigned long long>(vendorID));
}

// Integer values are taken as they are; real values are truncated toward zero, so 4999.9 becomes
// 4999.
std::optional<std::int64_t> TypeCPortService::intValue(const PropertyValue* value) {
    if (!value) return std::nullopt;
    if (auto i = value->asInteger()) return i;
    if (auto d = value->asReal()) {
        // 2^63 is exact as a double; anything at or past it, or not finite,
        // has no integer value.
        constexpr double kLimit = 9223372036854775808.0;
        // The lower bound -2^63 is the int64 minimum and is allowed; 2^63 is one past the maximum
        // and is excluded, so the conversion is always defined.
        if (std::isfinite(*d) && *d >= -kLimit && *d < kLimit) return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

// Non-string elements are skipped and the rest keep their order; a value that is not an array
// gives an empty list.
std::vector<std::string> TypeCPortService::stringArray(const PropertyValue* value) {
    std::vector<std::string> out;
    const platform::PropertyArray* list = value ? value->asArray() : nullptr;
    if (!list) return out;
    for (const auto& item : *list) {
        if (const std::string* s = item.asString()) out.push_back(*s);
    }
    return out;
}

// All three keys are required. UUID is not read here, so isCurrent is always false.
std::optional<TypeCPowerOption> TypeCPortService::parsePowerOptionDict(const PropertyValue* value) {
    const PropertyDict* dict = value ? value->asDict() : nullptr;
    if (!dict) return std::nullopt;
    auto volts = intValue(find(*dict, "Voltage (mV)"));
    auto amps = intValue(find(*dict, "Max Current (mA)"));
    auto watts = intValue(find(*dict, "Max Power (mW)"));
    if (!volts || !amps || !watts) return std::nullopt;
    return TypeCPowerOption{*volts, *amps, *watts, false};
}

std::vector<TypeCPortInfo> TypeCPortService::readPorts() const {
    // With no match result the list is empty; entries whose properties cannot be read are dropped
    // by readPort.
    auto entries = iokit_.matchingEntries(kPortClass);
    if (!entries) return {};
    std::vector<TypeCPortInfo> ports;
    for (auto entry : *entries) {
        if (auto port = readPort(entry)) ports.push_back(std::move(*port));
    }
    // The stable sort keeps registry order among ports with the same type and number, and that
    // order decides isPrimaryInlet's earlier-wins tie.
    std::stable_sort(ports.begin(), ports.end(), [](const TypeCPortInfo& a, const TypeCPortInfo& b) {
        if (a.builtInPortType != b.builtInPortType) return a.builtInPortType < b.builtInPortType;
        return a.portNumber < b.portNumber;
    });
    return ports;
}

std::optional<TypeCPortInfo> TypeCPortService::readPort(io_registry_entry_t entry) const {
    auto props = iokit_.entryProperties(entry);
    if (!props) return std::nullopt;
    TypeCPortInfo port;
    port.portNumber = intValue(find(*props, "ParentPortNumber")).value_or(0);
    port.builtInPortType = intValue(find(*props, "ParentBuiltInPortType")).value_or(0);
    // Falls back from the port-type description to the built-in type description, then to an empty
    // string, which displayName replaces with its fixed label.
    port.portTypeDescription = textOf(find(*props, "ParentPortTypeDescription"))
                                   .value_or(textOf(find(*props, "ParentBuiltInPortTypeDescription")).value_or(""));

    // An empty static dictionary lets identifier run when Metadata is missing or not a dictionary,
    // and the reference stays valid.
    static const PropertyDict kNoMetadata;
    const PropertyValue* metadataValue = find(*props, "Metadata");
    const PropertyDict& metadata = metadataValue && metadataValue->asDict() ? *metadataValue->asDict() : kNoMetadata;
    // The entry's own value wins over the value in Metadata.
    auto identifier = [&](const char* key) {
        auto own = intValue(find(*props, key));
        return own ? own : intValue(find(metadata, key));
    };
    port.deviceVendorID = identifier("Vendor ID (SOP)");
    port.deviceProductID = identifier("Product ID (SOP)");
    port.cableVendorID = identifier("Vendor ID (SOP1)");
    port.cableProductID = identifier("Product ID (SOP1)");

    PortChildren c = readChildren(entry);
    // Any sign of use makes the port active: a positive inbound contract, outbound activity or
    // power, the parent's connection flag, or the entry's own Active flag.
    port.isActive = c.negotiatedPowerMW.value_or(0) > 0 || c.isPowerOutActive || c.outboundPowerMW.value_or(0) > 0 ||
                    c.connectionActive || isTrue(find(*props, "Active"));
    port.pdSpecRevision = c.specRevision;
    port.displayProductName = std::move(c.displayProductName);
    port.usbDataRateDescription = std::move(c.usbDataRateDescription);
    port.transportsActive = std::move(c.transportsActive);
    port.transportsSupported = std::move(c.transportsSupported);
    port.negotiatedVoltageMV = c.negotiatedVoltageMV;
    port.negotiatedCurrentMA = c.negotiatedCurrentMA;
    port.negotiatedPowerMW = c.negotiatedPowerMW;
    port.outboundPowerMW = c.outboundPowerMW;
    port.isPowerOutActive = c.isPowerOutActive;
    port.powerOptions = std::move(c.powerOptions);
    port.vdos = std::move(c.vdos);
    return port;
}

TypeCPortService::PortChildren TypeCPortService::readChildren(io_registry_entry_t entry) const {
    PortChildren c;
    collect(entry, c);
    auto parent = iokit_.parentEntry(entry, platform::kIOServicePlane);
    // Without a parent, only the entry's own children are read, and the transport lists stay
    // empty.
    if (!parent) return c;
    if (auto props = iokit_.entryProperties(*parent)) {
        c.transportsActive = stringArray(find(*props, "TransportsActive"));
        c.transportsSupported = stringArray(find(*props, "TransportsSupported"));
        const PropertyValue* connection = find(*props, "ConnectionActive");
        // ConnectionActive is read as a boolean or as a non-zero integer; any other type leaves
        // the field unchanged.
        if (auto b = connection ? connection->asBoolean() : std::nullopt) {
            c.connectionActive = *b;
        } else if (auto i = intValue(connection)) {
            c.connectionActive = *i != 0;
        }
    }
    // Runs after the entry's own children, so PD, video and USB 2 values from the parent's
    // children replace the entry's.
    collect(*parent, c);
    collectPowerIn(*parent, c);
    collectPowerOut(*parent, c);
    return c;
}

// Each child is classified by the first class it conforms to, checked as PD, then video, then USB
// 2. Children whose properties cannot be read are skipped, and later matches overwrite earlier
// ones.
void TypeCPortService::collect(io_registry_entry_t entry, PortChildren& c) const {
    for (auto child : iokit_.childEntries(entry, platform::kIOServicePlane)) {
        auto props = iokit_.entryProperties(child);
        if (!props) continue;
        if (iokit_.conformsTo(child, kPdComponentClass)) {
            // Assigned even when the key is missing, so a later PD child with no revision clears
            // an earlier one.
            c.specRevision = intValue(find(*props, "Specification Revision"));
            const platform::PropertyArray* items = dataList(find(*props, "VDOs"));
            if (!items) {
                if (const PropertyValue* metadata = find(*props, "Metadata"); metadata && metadata->asDict()) {
                    items = dataList(find(*metadata->asDict(), "VDOs"));
                }
            }
            if (items) {
                // Cleared only when a valid list is found, so a PD child without VDOs keeps the
                // ones collected before.
                c.vdos.clear();
                for (const auto& item : *items) {
                    const platform::PropertyData& bytes = *item.asData();
                    // Items shorter than four bytes are dropped; longer ones use only their first
                    // four.
                    if (bytes.size() < 4) continue;
                    // Little-endian: the bytes 01 02 03 04 give 0x04030201.
                    c.vdos.push_back(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                     std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
                }
            }
        } else if (iokit_.conformsTo(child, kDisplayPortClass)) {
            c.displayProductName = textOf(find(*props, "ProductName"));
        } else if (iokit_.conformsTo(child, kUsb2Class)) {
            c.usbDataRateDescription = textOf(find(*props, "DataRateDescription"));
        }
    }
}

// Only power-in features are read, and their sources fill the inbound contract and options.
void TypeCPortService::collectPowerIn(io_registry_entry_t entry, PortChildren& c) const {
    for (auto child : iokit_.childEntries(entry, platform::kIOServicePlane)) {
        if (iokit_.conformsTo(child, kPowerInClass)) collectPowerSources(child, c, false);
    }
}

void TypeCPortService::collectPowerOut(io_registry_entry_t entry, PortChildren& c) const {
    for (auto child : iokit_.childEntries(entry, platform::kIOServicePlane)) {
        auto props = iokit_.entryProperties(child);
        if (!props) {
            // Without readable properties, only the class test applies and no Active flag can be
            // read, but the sources are still scanned.
            if (iokit_.conformsTo(child, kPowerOutClass)) collectPowerSources(child, c, true);
            continue;
        }
        // A child qualifies either by its class or by a "Power Out" feature description.
        if (!iokit_.conformsTo(child, kPowerOutClass) && textOf(find(*props, "FeatureTypeDescription")) != "Power Out") {
            continue;
        }
        if (isTrue(find(*props, "Active"))) c.isPowerOutActive = true;
        collectPowerSources(child, c, true);
    }
}

void TypeCPortService::collectPowerSources(io_registry_entry_t feature, PortChildren& c, bool outbound) const {
    for (auto child : iokit_.childEntries(feature, platform::kIOServicePlane)) {
        if (!iokit_.conformsTo(child, kPowerSourceClass)) continue;
        auto props = iokit_.entryProperties(child);
        if (!props) continue;
        const std::string name = textOf(find(*props, "PowerSourceName")).value_or("");
        // A source counts as USB-PD by exact name or by a case-insensitive substring match.
        const bool usbPd = name == "USB-PD" || containsUsbPd(name);
        const PropertyValue* winningValue = find(*props, "WinningPowerSourceOption");
        auto winning = parsePowerOptionDict(winningValue);

        if (outbound) {
            if (isTrue(find(*props, "Active"))) c.isPowerOutActive = true;
            // A non-PD source cannot replace an outbound value already set; a PD source always
            // can, and the last PD source wins.
            if (!usbPd && c.outboundPowerMW) continue;
            if (winning) {
                c.outboundPowerMW = winning->powerMW;
                // A positive winning option marks power-out as active even when the Active flag is
                // false.
                if (winning->powerMW > 0) c.isPowerOutActive = true;
            }
            continue;
        }

        // The first inbound value is kept until a PD source replaces it. For example, non-PD 15000
        // mW and then PD 60000 mW give 60000, while PD 60000 and then non-PD 15000 also keep
        // 60000.
        if (!usbPd && c.negotiatedPowerMW) continue;
        if (winning) {
            c.negotiatedVoltageMV = winning->voltageMV;
            c.negotiatedCurrentMA = winning->currentMA;
            c.negotiatedPowerMW = winning->powerMW;
        }
        const PropertyValue* optionsValue = find(*props, "PowerSourceOptions");
        // The option list comes only from PD sources that publish an array.
        if (!usbPd || !optionsValue || !optionsValue->asArray()) continue;
        std::optional<std::string> winningUUID;
        if (winningValue && winningValue->asDict()) winningUUID = textOf(find(*winningValue->asDict(), "UUID"));
        std::vector<TypeCPowerOption> options;
        for (const auto& element : *optionsValue->asArray()) {
            const PropertyDict* dict = element.asDict();
            if (!dict) continue;
            auto volts = intValue(find(*dict, "Voltage (mV)"));
            auto amps = intValue(find(*dict, "Max Current (mA)"));
            auto watts = intValue(find(*dict, "Max Power (mW)"));
            if (!volts || !amps || !watts) continue;
            auto uuid = textOf(find(*dict, "UUID"));
            // Options are matched by UUID when both sides have one, otherwise by the negotiated
            // voltage and current, which must both exist. A 20000 mV, 3250 mA contract marks the
            // 20000/3250 option as current.
            bool current = uuid && winningUUID ? *uuid == *winningUUID
                                               : c.negotiatedVoltageMV == volts && c.negotiatedCurrentMA == amps &&
                                                     c.negotiatedVoltageMV && c.negotiatedCurrentMA;
            options.push_back(TypeCPowerOption{*volts, *amps, *watts, current});
        }
        // Sorted from the highest power down; the stable sort keeps the published order among
        // options with equal power.
        std::stable_sort(options.begin(), options.end(),
                         [](const TypeCPowerOption& a, const TypeCPowerOption& b) { return a.powerMW > b.powerMW; });
        // An empty parsed list does not erase options from an earlier source; a non-empty list
        // replaces them.
        if (!options.empty()) c.powerOptions = std::move(options);
    }
}

}  // namespace kelvara::app
