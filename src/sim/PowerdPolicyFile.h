#pragma once
// The charging-policy file the simulated system's power daemon keeps, as a
// Mac's does: a property list whose "policies" entry is a keyed archive of
// "ChargeCtrlPolicy" objects ("reason", "soclimit", "terminated"). It holds a
// live "manualChargeLimit" policy while the native limit is on and a live
// optimised-charging policy while optimised charging is on.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "sim/MachineSmartCharge.h"

namespace kelvara::sim {

class PowerdPolicyFile {
public:
    static std::filesystem::path pathIn(const std::filesystem::path& root);
    // The file's bytes (a binary property list) for the system's state.
    static std::vector<std::uint8_t> encode(const SmartChargeState& state);
    // Replaces the file in one step; false when it cannot be written.
    static bool write(const std::filesystem::path& file, const SmartChargeState& state);
};

}  // namespace kelvara::sim
