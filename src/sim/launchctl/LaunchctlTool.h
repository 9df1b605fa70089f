#pragma once
// The simulated Mac's launchctl: the system domain of kelvara-simd's
// launchd, where every subcommand needs root (the privileged channel), and
// the user's launch agents (load, unload), which are only recorded: nothing
// starts at login.
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/ToolRequest.h"

namespace kelvara::sim {

class LaunchctlTool {
public:
    using Request = ToolRequest;

    // Nothing it does prints a result: only errors, to err.
    LaunchctlTool(Request request, std::FILE* err);

    // Exit status: 0 done, 1 failed or refused, 64 bad arguments.
    int run(const std::vector<std::string>& args);

private:
    using Subcommand = int (LaunchctlTool::*)(const std::vector<std::string>& args);

    int bootstrap(const std::vector<std::string>& args);
    int bootout(const std::vector<std::string>& args);
    int kickstart(const std::vector<std::string>& args);
    int load(const std::vector<std::string>& args);
    int unload(const std::vector<std::string>& args);

    // The label of "system/LABEL", or nullopt.
    static std::optional<std::string> systemTarget(const std::string& word);
    int send(const char* verb, const std::string& op, nlohmann::json args);
    int usage();

    Request request_;
    std::FILE* err_;
    const std::map<std::string, Subcommand> subcommands_;
};

}  // namespace kelvara::sim
