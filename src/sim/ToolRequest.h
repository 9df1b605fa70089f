#pragma once
// How the simulated Mac's small command-line tools reach kelvara-simd: one
// request, answered with the reply or nullopt and the reason.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvara::sim {

using ToolRequest =
    std::function<std::optional<nlohmann::json>(const std::string& op, nlohmann::json args, std::string* error)>;

}  // namespace kelvara::sim
