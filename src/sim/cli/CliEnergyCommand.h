#pragma once
// kelvara-sim's commands for the processes, the IOReport library and the
// displays, checked before anything is asked of the daemon.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvara::sim {

struct CliEnergyCommand {
    enum class Output { done, pid, pids, processes, ioreport, displays };

    std::string op;
    nlohmann::json args = nlohmann::json::object();
    bool json = false;
    Output output = Output::done;

    static bool handles(const std::string& command);
    // words: the command and its arguments. nullopt with a message on bad arguments.
    static std::optional<CliEnergyCommand> parse(const std::vector<std::string>& words, std::string* error);
    static const char* usage();
};

}  // namespace kelvara::sim
