#pragma once
// One USB-C (or MagSafe) port as the registry describes it, with the power
// options a connected charger advertises.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {

struct BatteryStatus;

struct TypeCPowerOption {
    std::int64_t voltageMV = 0;
    std::int64_t currentMA = 0;
    std::int64_t powerMW = 0;
    bool isCurrent = false;

    // For lists: "20000-3250".
    std::string id() const;
    // "9V @ 2.22A · 20W".
    std::string displayText() const;

    bool operator==(const TypeCPowerOption&) const = default;
};

struct TypeCPortInfo {
    // What colours the port's indicator.
    enum class ConnectionIndicatorRole { powerOut, powerIn, data, idle };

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

    // The texts and roles the ports list shows; pure functions of the port,
    // the list it is in and the battery's status.
    std::string id() const { return displayName(); }
    std::string displayName() const;
    bool hasDataConnection() const;
    std::string conciseDataText() const;
    std::string conciseProtocolText() const;
    std::string detailHeadline() const;
    std::string detailSubtitle() const;
    std::optional<std::string> negotiatedContractText() const;
    std::optional<std::int64_t> chargerDeclaredMaxPowerMW() const;
    ConnectionIndicatorRole connectionIndicatorRole(const std::vector<TypeCPortInfo>& among,
                                                    const BatteryStatus& status) const;
    // Whether the port is the charging inlet: the one with the largest
    // contract, the earlier on a tie. Decided by position in the list.
    static bool isPrimaryInlet(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among);
    // The adapter's live input in W while the port is the inlet.
    static std::optional<double> liveInletWatts(const TypeCPortInfo& port, const std::vector<TypeCPortInfo>& among,
                                                const BatteryStatus& status);

    bool operator==(const TypeCPortInfo&) const = default;
};

}  // namespace kelvara::app
