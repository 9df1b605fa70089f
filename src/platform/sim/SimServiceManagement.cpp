/*
 * Forwards launchd status queries and register or unregister changes to the daemon. Every failed
 * status query maps to NotFound.
 */
#include "platform/sim/SimServiceManagement.h"

#include <nlohmann/json.hpp>

namespace kelvara::platform::sim {

DaemonServiceStatus SimServiceManagement::daemonStatus(const std::string& plistPath) {
    auto reply = link_->request("launchd.status", {{"plist", plistPath}});
    if (!reply) return DaemonServiceStatus::NotFound;
    auto it = reply->find("status");
    if (it == reply->end() || !it->is_number_integer()) return DaemonServiceStatus::NotFound;
    int status = it->get<int>();
    // Only the integers 0 to 3 map onto the status enum; anything else is treated as not found.
    if (status < 0 || status > 3) return DaemonServiceStatus::NotFound;
    return static_cast<DaemonServiceStatus>(status);
}

ServiceManagementResult SimServiceManagement::change(const std::string& op, const std::string& plistPath) {
    std::string error;
    auto reply = link_->request(op, {{"plist", plistPath}}, &error);
    // When the link gives no error text, a fixed fallback message is returned instead. Any reply
    // at all counts as success, whatever it holds.
    if (!reply) return {false, error.empty() ? "无法连接到系统服务" : error};
    return {true, {}};
}

ServiceManagementResult SimServiceManagement::registerDaemon(const std::string& plistPath) {
    return change("launchd.register", plistPath);
}

ServiceManagementResult SimServiceManagement::unregisterDaemon(const std::string& plistPath) {
    return change("launchd.unregister", plistPath);
}

}  // namespace kelvara::platform::sim
