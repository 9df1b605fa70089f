#pragma once
// kelvara-simd's command line: --root DIR, --profile NAME, --speed N.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/MachineProfile.h"

namespace kelvara::sim {

struct DaemonOptions {
    std::filesystem::path root;
    MachineProfile profile;
    double speed = 1.0;

    // nullopt with the reason on bad arguments; `help` set for --help.
    static std::optional<DaemonOptions> parse(const std::vector<std::string>& args, std::string* error,
                                              bool* help = nullptr);
    static std::string usage();
    // A preset by the name status prints; "apple-silicon", an older name of
    // the default preset, is still understood.
    static std::optional<MachineProfile> profileNamed(const std::string& name);
};

}  // namespace kelvara::sim
