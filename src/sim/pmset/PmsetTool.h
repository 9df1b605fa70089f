#pragma once
// The simulated Mac's pmset: reads and sets the low-power mode per power
// source through kelvara-simd. Setting needs root: a process launchd
// started (or one of its descendants), or an inherited privileged channel.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/ToolRequest.h"

namespace kelvara::sim {

class PmsetTool {
public:
    using Request = ToolRequest;

    PmsetTool(Request request, std::FILE* out, std::FILE* err)
        : request_(std::move(request)), out_(out), err_(err) {}

    // Exit status: 0 done, 1 failed, refused or bad arguments.
    int run(const std::vector<std::string>& args);

    static std::string liveText(bool lowPowerMode);
    static std::string customText(bool battery, bool adapter);

private:
    int usage();

    Request request_;
    std::FILE* out_;
    std::FILE* err_;
};

}  // namespace kelvara::sim
