#pragma once
// The simulated Mac's chown: records a file's owner and group in
// kelvara-simd (the files under the simulation root stay the user's), which
// only root may do.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/ToolRequest.h"

namespace kelvara::sim {

class ChownTool {
public:
    using Request = ToolRequest;

    ChownTool(Request request, std::FILE* err) : request_(std::move(request)), err_(err) {}

    // chown OWNER[:GROUP] FILE...; exit status 0 done, 1 any file failed or
    // bad arguments.
    int run(const std::vector<std::string>& args);

private:
    Request request_;
    std::FILE* err_;
};

}  // namespace kelvara::sim
