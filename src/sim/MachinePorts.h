#pragma once
// The simulated Mac's USB-C and MagSafe ports: what is plugged into each and
// the registry entries that describe them. The default inlet shows the power
// adapter while it is connected; the other ports take chargers and devices
// from the command line (registry only: the physics follow the adapter).
// Thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/MachineProfile.h"
#include "sim/RegistryTree.h"

namespace kelvara::sim {

enum class PortDevice { usb2, usb3, thunderbolt, display };

struct PortAttachment {
    enum class Kind { empty, charger, device };
    Kind kind = Kind::empty;
    double chargerWatts = 0;
    PortDevice device = PortDevice::usb2;
    std::optional<std::uint16_t> vendorID;
    std::optional<std::uint16_t> productID;
    std::int64_t supplyMW = 4500;  // what the port hands the device
};

class MachinePorts {
public:
    struct AdapterPlug {
        bool connected = false;
        double watts = 0;
    };
    struct Port {
        int number = 0;
        std::string typeDescription;
        int builtInType = 0;
        bool isInlet = false;
        PortAttachment attachment;  // the inlet's shows the adapter
    };
    enum class Change { done, noSuchPort, inlet };

    // adapter is asked whenever the registry is read; it must not call back.
    MachinePorts(const MachineProfile& profile, std::function<AdapterPlug()> adapter);

    std::vector<Port> ports() const;
    Change attach(int number, PortAttachment attachment);

    // The registry's port entries as they stand now.
    std::shared_ptr<const RegistryTree> registry() const;

    static nlohmann::json toJson(const std::vector<Port>& ports);
    static std::string describe(const std::vector<Port>& ports);

private:
    std::vector<Port> portsLocked() const;

    std::function<AdapterPlug()> adapter_;
    mutable std::mutex mutex_;
    std::vector<Port> ports_;
    std::uint32_t attachGeneration_ = 0;
    mutable std::shared_ptr<const RegistryTree> cached_;
    mutable std::uint32_t cachedGeneration_ = 0;
    mutable AdapterPlug cachedAdapter_;
    mutable std::uint32_t treeGeneration_ = 0;
};

}  // namespace kelvara::sim
