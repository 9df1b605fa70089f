/*
 * Answers workspace calls with one request to the daemon per call. Only the reply fields it
 * recognises are read, and a failed request reads as a refusal or an empty list.
 */
#include "platform/sim/RemoteWorkspace.h"

#include "base/Log.h"

namespace kelvara::platform::sim {

using nlohmann::json;

bool RemoteWorkspace::openURL(const std::string& url) {
    std::string error;
    auto reply = link_->request("workspace.open", {{"url", url}}, &error);
    if (!reply) {
        Log::write("Workspace", "address not handed on: " + error);
        return false;
    }
    auto it = reply->find("accepted");
    // Accepted only when the reply holds a boolean true; a missing or non-boolean field reads as
    // not accepted.
    return it != reply->end() && it->is_boolean() && it->get<bool>();
}

std::vector<RunningApplication> RemoteWorkspace::runningApplications() {
    std::vector<RunningApplication> apps;
    auto reply = link_->request("workspace.apps");
    if (!reply) return apps;
    auto list = reply->find("apps");
    if (list == reply->end() || !list->is_array()) return apps;
    for (const auto& entry : *list) {
        // Entries that are not objects are skipped, and missing fields default to zero or to an
        // empty string.
        if (!entry.is_object()) continue;
        RunningApplication app;
        app.pid = entry.value("pid", 0);
        app.bundleIdentifier = entry.value("bundleIdentifier", std::string());
        app.bundlePath = entry.value("bundlePath", std::string());
        app.localizedName = entry.value("localizedName", std::string());
        apps.push_back(std::move(app));
    }
    return apps;
}

}  // namespace kelvara::platform::sim
