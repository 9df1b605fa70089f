/*
 * Reports and changes the app's login-item registration through daemon requests keyed by its
 * bundle identifier.
 */
#include "platform/sim/RemoteMainAppService.h"

#include <nlohmann/json.hpp>

namespace kelvara::platform::sim {

DaemonServiceStatus RemoteMainAppService::status() {
    auto reply = link_->request("loginitems.status", {{"bundleIdentifier", bundleIdentifier_}});
    if (!reply) return DaemonServiceStatus::NotFound;
    // A missing status counts as NotFound, and values outside 0 to 3 are also mapped to NotFound.
    const int status = reply->value("status", static_cast<int>(DaemonServiceStatus::NotFound));
    if (status < 0 || status > 3) return DaemonServiceStatus::NotFound;
    return static_cast<DaemonServiceStatus>(status);
}

ServiceManagementResult RemoteMainAppService::change(const char* op) {
    std::string error;
    auto reply = link_->request(op, {{"bundleIdentifier", bundleIdentifier_}}, &error);
    // Any reply counts as success, and a failed request with no reason from the link gets a fixed
    // message.
    if (!reply) return {false, error.empty() ? "无法连接到系统服务" : error};
    return {true, {}};
}

ServiceManagementResult RemoteMainAppService::registerApp() { return change("loginitems.register"); }

ServiceManagementResult RemoteMainAppService::unregisterApp() { return change("loginitems.unregister"); }

}  // namespace kelvara::platform::sim
