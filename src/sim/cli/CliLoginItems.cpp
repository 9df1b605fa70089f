// kelvara-sim's login-item command: the applications registered to open at
// login and the launch agents loaded with launchctl.
#include "sim/cli/CliTool.h"

namespace kelvara::sim {

using nlohmann::json;

namespace {

// Maps the daemon's numeric registration status to words; any other value, including the -1 used
// when status is absent, prints "unknown".
const char* statusName(int status) {
    switch (status) {
        case 0: return "not registered";
        case 1: return "enabled";
        case 2: return "requires approval";
        case 3: return "not found";
        default: return "unknown";
    }
}

}  // namespace

int CliTool::loginItems(bool asJson) {
    auto reply = request("loginitems.list");
    if (!reply) return fail(lastError_);
    // Removes the reply's ok and id fields so the JSON output holds only the login-item state.
    reply->erase("ok");
    reply->erase("id");
    if (asJson) {
        std::fprintf(out_, "%s\n", reply->dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return 0;
    }
    const json items = reply->value("items", json::array());
    const json agents = reply->value("agents", json::array());
    // The empty message appears only when both lists are empty; the approval and refusal lines
    // below still print.
    if (items.empty() && agents.empty()) std::fputs("no login items\n", out_);
    for (const auto& item : items) {
        std::fprintf(out_, "%s  %s\n", item.value("bundleIdentifier", std::string()).c_str(),
                     statusName(item.value("status", -1)));
    }
    for (const auto& agent : agents) {
        // Each agent takes two lines: label and plist, then the program indented beneath.
        std::fprintf(out_, "agent %s  %s\n      %s\n", agent.value("label", std::string()).c_str(),
                     agent.value("plist", std::string()).c_str(), agent.value("program", std::string()).c_str());
    }
    if (reply->value("approval", false)) std::fputs("registrations await approval\n", out_);
    if (reply->value("refuse", false)) std::fputs("registrations are refused\n", out_);
    return 0;
}

}  // namespace kelvara::sim
