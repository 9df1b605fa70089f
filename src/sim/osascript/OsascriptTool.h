#pragma once
// The simulated Mac's osascript. The one script it runs is
// `do shell script "..." with administrator privileges`: kelvara-simd
// stands for the administrator prompt (answered by a machine setting) and,
// once approved, runs the command as root.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/ToolRequest.h"

namespace kelvara::sim {

class OsascriptTool {
public:
    using Request = ToolRequest;

    OsascriptTool(Request request, std::FILE* out, std::FILE* err)
        : request_(std::move(request)), out_(out), err_(err) {}

    // Exit status: 0 the command ran and succeeded; 1 otherwise.
    int run(const std::vector<std::string>& args);

    // The command of `do shell script "..." with administrator privileges`,
    // the string's escapes resolved; nullopt for any other script.
    static std::optional<std::string> adminShellCommand(const std::string& script);

private:
    int executionError(const std::string& script, const std::string& message);

    Request request_;
    std::FILE* out_;
    std::FILE* err_;
};

}  // namespace kelvara::sim
