/*
 * Forwards login-item status and registration for the bundle identifier to the machine's
 * loginItems; a refusal becomes a failed result carrying kRefused.
 */
#include "platform/sim/InProcessMainAppService.h"

namespace kelvara::platform::sim {

namespace {
// What the framework's error says when the system refuses.
constexpr const char* kRefused = "不允许此操作";
}  // namespace

DaemonServiceStatus InProcessMainAppService::status() {
    // The machine's numeric status is cast directly, so its values must match DaemonServiceStatus.
    return static_cast<DaemonServiceStatus>(machine_.loginItems().status(bundleIdentifier_));
}

ServiceManagementResult InProcessMainAppService::registerApp() {
    if (!machine_.loginItems().registerItem(bundleIdentifier_)) return {false, kRefused};
    return {true, {}};
}

ServiceManagementResult InProcessMainAppService::unregisterApp() {
    if (!machine_.loginItems().unregisterItem(bundleIdentifier_)) return {false, kRefused};
    return {true, {}};
}

}  // namespace kelvara::platform::sim
