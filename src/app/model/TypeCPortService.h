#pragma once
// Reads the Mac's USB-C and MagSafe ports from the I/O registry: each port
// entry, its parent's transports and the power features and sources under
// it. Read-only and stateless; every value comes from a registry property
// in the registry's units (mV, mA, mW).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/TypeCPortInfo.h"
#include "platform/IOKit.h"
#include "platform/PropertyValue.h"

namespace kelvara::app {

class TypeCPortService {
public:
    explicit TypeCPortService(platform::IOKit& iokit) : iokit_(iokit) {}

    // The ports sorted by built-in type, then number; empty when the
    // registry look-up fails. Blocking.
    std::vector<TypeCPortInfo> readPorts() const;

    // The vendor's name, or the identifier as "0x%04X".
    static std::string vendorDisplayName(std::int64_t vendorID);

    // A registry number as an integer: integers as they are, reals only
    // when finite and within range (truncated); anything else is absent.
    static std::optional<std::int64_t> intValue(const platform::PropertyValue* value);
    // The text elements of a list, in order; empty for anything else.
    static std::vector<std::string> stringArray(const platform::PropertyValue* value);
    static std::optional<TypeCPowerOption> parsePowerOptionDict(const platform::PropertyValue* value);

private:
    struct PortChildren {
        std::optional<std::int64_t> specRevision;
        std::vector<std::uint32_t> vdos;
        std::optional<std::string> displayProductName;
        std::optional<std::string> usbDataRateDescription;
        std::vector<std::string> transportsActive;
        std::vector<std::string> transportsSupported;
        bool connectionActive = false;
        std::optional<std::int64_t> negotiatedVoltageMV;
        std::optional<std::int64_t> negotiatedCurrentMA;
        std::optional<std::int64_t> negotiatedPowerMW;
        std::optional<std::int64_t> outboundPowerMW;
        bool isPowerOutActive = false;
        std::vector<TypeCPowerOption> powerOptions;
    };

    std::optional<TypeCPortInfo> readPort(platform::io_registry_entry_t entry) const;
    PortChildren readChildren(platform::io_registry_entry_t entry) const;
    void collect(platform::io_registry_entry_t entry, PortChildren& children) const;
    void collectPowerIn(platform::io_registry_entry_t entry, PortChildren& children) const;
    void collectPowerOut(platform::io_registry_entry_t entry, PortChildren& children) const;
    void collectPowerSources(platform::io_registry_entry_t feature, PortChildren& children, bool outbound) const;

    platform::IOKit& iokit_;
};

}  // namespace kelvara::app
