// kelvara-sim's workspace commands: opened addresses and running applications.
#include <ctime>

#include "sim/cli/CliTool.h"

namespace kelvara::sim {

using nlohmann::json;

std::optional<json> CliTool::runningApps() {
    auto reply = request("workspace.apps");
    if (!reply) return std::nullopt;
    // When the reply lacks an "apps" key the result is an empty array; nullopt means only that the
    // request itself failed.
    return reply->value("apps", json::array());
}

int CliTool::opened(bool asJson) {
    auto reply = request("workspace.opened");
    if (!reply) return fail(lastError_);
    const json list = reply->value("opened", json::array());
    if (asJson) {
        // Dumped with a two-space indent; error_handler_t::replace substitutes invalid UTF-8 in a
        // URL instead of throwing during the dump.
        std::fprintf(out_, "%s\n", list.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return 0;
    }
    if (list.empty()) std::fputs("nothing opened\n", out_);
    for (const auto& o : list) {
        // "time" is read as seconds since the epoch and truncated to whole seconds; a missing time
        // prints as the epoch in local time.
        std::time_t when = static_cast<std::time_t>(o.value("time", 0.0));
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
        std::fprintf(out_, "%s  %s%s\n", stamp, o.value("url", std::string()).c_str(),
                     o.value("accepted", false) ? "" : "  (no application for it)");
    }
    return 0;
}

int CliTool::launchApp(const CliCommand& c) {
    json args{{"bundleIdentifier", c.identifier}};
    if (c.name) args["name"] = *c.name;
    if (!c.path.empty()) args["path"] = c.path;
    auto reply = request("workspace.launch", std::move(args));
    if (!reply) return fail(lastError_);
    // Prints the launched process id alone, or 0 when the reply has no "pid".
    std::fprintf(out_, "%d\n", reply->value("pid", 0));
    return 0;
}

int CliTool::quitApp(const std::string& bundleIdentifier) {
    if (!request("workspace.quit", {{"bundleIdentifier", bundleIdentifier}})) return fail(lastError_);
    return 0;
}

}  // namespace kelvara::sim
