/*
 * Builds the three presets once in a static vector and returns copies of them, either by position
 * or by exact name. osMajorVersion reads the leading digits of a profile's version.
 */
#include "sim/MachineProfile.h"

namespace kelvara::sim {

namespace {

// The presets, in the order people are offered them.
const std::vector<MachineProfile>& presets() {
    // Positions 0 to 2 back the named accessors below, so reordering the list changes what they
    // return. Only the second preset sets two dies; the others keep the default of one.
    static const std::vector<MachineProfile> all = {
        {.name = "apple-silicon-15",
         .architecture = "arm64",
         .model = "Mac14,2",
         .osVersion = "15.5",
         .cpuBrand = "Apple M2",
         .battery = {4400, 4180, 120, 70, "bq40z651", "F5D2451A3B7Q1LXA"}},
        {.name = "apple-silicon-26.4",
         .architecture = "arm64",
         .model = "Mac16,1",
         .osVersion = "26.4",
         .cpuBrand = "Apple M4 Pro",
         .battery = {6075, 5960, 48, 96, "bq40z651", "F5D3612C8K2M7PQB"},
         .socDies = 2},
        {.name = "intel",
         .architecture = "x86_64",
         .model = "MacBookPro16,1",
         .osVersion = "14.7",
         .cpuBrand = "Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz",
         .battery = {8790, 7910, 412, 96, "bq20z451", "D86938501ZJL9Q7AX"}},
    };
    return all;
}

}  // namespace

MachineProfile MachineProfile::appleSiliconSequoia() { return presets()[0]; }

MachineProfile MachineProfile::appleSiliconTahoe() { return presets()[1]; }

MachineProfile MachineProfile::intel() { return presets()[2]; }

// The match is case-sensitive and returns a copy; an unknown name gives nullopt.
std::optional<MachineProfile> MachineProfile::byName(const std::string& name) {
    for (const auto& preset : presets()) {
        if (preset.name == name) return preset;
    }
    return std::nullopt;
}

std::vector<std::string> MachineProfile::presetNames() {
    std::vector<std::string> names;
    for (const auto& preset : presets()) names.push_back(preset.name);
    return names;
}

// Stops at the first non-digit, so "26.4" gives 26 and "" gives 0. Once the value passes 1000 it
// stops adding digits, so int cannot overflow.
int MachineProfile::osMajorVersion() const {
    int major = 0;
    for (char c : osVersion) {
        if (c < '0' || c > '9' || major > 1000) break;
        major = major * 10 + (c - '0');
    }
    return major;
}

}  // namespace kelvara::sim
