#pragma once
// One USB-C (or MagSafe) port as the registry describes it, with the power
// options a connected charger advertises.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {

struct TypeCPowerOption {
    std::int64_t voltageMV = 0;
    std::int64_t currentMA = 0;
    std::int64_t powerMW = 0;
    bool isCurrent = false;

    bool operator==(const TypeCPowerOption&) const = default;
};

struct TypeCPortInfo {
    std::int64_t portNumber = 0;
    std::string portTypeDescription;
    std::int64_t builtInPortType = 0;
    bool isActive = false;
    std::optional<std::int64_t> deviceVendorID;
    std::optional<std::int64_t> deviceProductID;
    std::optional<std::int64_t> cableVendorID;
    std::optional<std::int64_t> cableProductID;
    std::optional<std::int64_t> pdSpecRevision;
    std::optional<std::string> displayProductName;
    std::optional<std::string> usbDataRateDescription;
    std::vector<std::string> transportsActive;
    std::vector<std::string> transportsSupported;
    std::optional<std::int64_t> negotiatedVoltageMV;
    std::optional<std::int64_t> negotiatedCurrentMA;
    std::optional<std::int64_t> negotiatedPowerMW;
    std::optional<std::int64_t> outboundPowerMW;
    bool isPowerOutActive = false;
    std::vector<TypeCPowerOption> powerOptions;
    std::vector<std::uint32_t> vdos;

    bool operator==(const TypeCPortInfo&) const = default;
};

}  // namespace kelvara::app
