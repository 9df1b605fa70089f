#include "sim/MachineProfile.h"

namespace kelvara::sim {

MachineProfile MachineProfile::appleSiliconSequoia() {
    MachineProfile p;
    p.name = "apple-silicon-15";
    p.architecture = "arm64";
    p.model = "Mac14,2";
    p.osVersion = "15.5";
    p.cpuBrand = "Apple M2";
    p.battery = BatterySpec{4400, 4180, 120, 70, "bq40z651", "F5D2451A3B7Q1LXA"};
    return p;
}

MachineProfile MachineProfile::appleSiliconTahoe() {
    MachineProfile p;
    p.name = "apple-silicon-26.4";
    p.architecture = "arm64";
    p.model = "Mac16,1";
    p.osVersion = "26.4";
    p.cpuBrand = "Apple M4 Pro";
    p.socDies = 2;
    p.battery = BatterySpec{6075, 5960, 48, 96, "bq40z651", "F5D3612C8K2M7PQB"};
    return p;
}

MachineProfile MachineProfile::intel() {
    MachineProfile p;
    p.name = "intel";
    p.architecture = "x86_64";
    p.model = "MacBookPro16,1";
    p.osVersion = "14.7";
    p.cpuBrand = "Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz";
    p.battery = BatterySpec{8790, 7910, 412, 96, "bq20z451", "D86938501ZJL9Q7AX"};
    return p;
}

std::optional<MachineProfile> MachineProfile::byName(const std::string& name) {
    if (name == "apple-silicon-15") return appleSiliconSequoia();
    if (name == "apple-silicon-26.4") return appleSiliconTahoe();
    if (name == "intel") return intel();
    return std::nullopt;
}

std::vector<std::string> MachineProfile::presetNames() { return {"apple-silicon-15", "apple-silicon-26.4", "intel"}; }

int MachineProfile::osMajorVersion() const {
    int major = 0;
    for (char c : osVersion) {
        if (c < '0' || c > '9' || major > 1000) break;
        major = major * 10 + (c - '0');
    }
    return major;
}

}  // namespace kelvara::sim
