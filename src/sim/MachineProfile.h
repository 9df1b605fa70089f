#pragma once
// What kind of Mac the simulation is: architecture, model, macOS version and
// the battery it left the factory with. Tests pick a preset per case.
#include <optional>
#include <string>
#include <vector>

namespace kelvara::sim {

struct BatterySpec {
    int designCapacityMah = 4400;
    int fullChargeCapacityMah = 4180;
    int cycleCount = 120;
    double adapterWatts = 70;
    std::string deviceName = "bq40z651";
    std::string serial = "F5D1234567ABCDEF";
};

struct MachineProfile {
    std::string name;          // preset name: "apple-silicon-15", "apple-silicon-26.4", "intel"
    std::string architecture;  // hw.machine: "arm64" or "x86_64"
    std::string model;         // hw.model
    std::string osVersion;     // kern.osproductversion
    std::string cpuBrand;      // machdep.cpu.brand_string; empty: the system has none
    BatterySpec battery;
    // Chip dies, each with its own energy channels (named "DIEn_…" when
    // there is more than one).
    int socDies = 1;

    bool isAppleSilicon() const { return architecture == "arm64"; }
    // The leading number of osVersion; 0 when it has none.
    int osMajorVersion() const;

    // Apple silicon on macOS 15: the default machine.
    static MachineProfile appleSiliconSequoia();
    // Apple silicon on macOS 26.4.
    static MachineProfile appleSiliconTahoe();
    static MachineProfile intel();

    static std::optional<MachineProfile> byName(const std::string& name);
    static std::vector<std::string> presetNames();
};

}  // namespace kelvara::sim
