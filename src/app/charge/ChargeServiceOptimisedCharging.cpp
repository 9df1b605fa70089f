// The system's optimised battery charging: read in this process, switched
// through the helper.
#include "app/charge/ChargeService.h"
#include "app/charge/HelperVersion.h"
#include "app/charge/XPCClient.h"

namespace kelvara::app {

using Controller = shared::NativeChargeLimitController;

// A controller injected through hooks_ takes precedence; otherwise the shared controller is used,
// which callers check for null.
shared::NativeChargeLimitController* ChargeService::nativeLimit() const {
    return hooks_.nativeLimit ? hooks_.nativeLimit.get() : Controller::shared().get();
}

// Reads asynchronously and applies the result on the main executor. An unsupported system sets
// only the message and leaves systemSmartChargingEnabled at its last value.
void ChargeService::refreshSmartChargingState() {
    auto* controller = nativeLimit();
    if (!controller) return;
    controller->readSmartChargingAsync(
        onMain([](ChargeService& self, Controller::Result<Controller::SmartChargingSnapshot> result) {
            if (!result.ok()) {
                // Once a state has been read, a failed re-read keeps it.
                if (!self.systemSmartChargingSupported()) {
                    self.smartChargingStatusMessage = result.error().localizedDescription();
                }
                return;
            }
            const auto& snapshot = result.value();
            self.systemSmartChargingSupported = snapshot.supported;
            if (!snapshot.supported) {
                self.smartChargingStatusMessage = std::string(kSmartChargingUnsupported);
                return;
            }
            self.systemSmartChargingEnabled = snapshot.enabled;
            self.smartChargingStatusMessage = std::nullopt;
        }));
}

// A call made while an update is running returns at once without calling its completion. Otherwise
// the busy flag stays set until one of the paths below clears it.
void ChargeService::setSystemOptimisedChargingDisabled(bool disabled, Completion completion) {
    if (isUpdatingSmartCharging()) return;
    isUpdatingSmartCharging = true;
    smartChargingStatusMessage = std::nullopt;
    xpcClient_->getHelperVersion(
        onMain([disabled, completion](ChargeService& self, std::optional<std::string> version) {
            // A missing version reply counts as too old, so the switch is never sent to a helper
            // that cannot be confirmed.
            if (!version || !helperVersionAtLeast(*version, smartChargingMinHelperVersion)) {
                self.isUpdatingSmartCharging = false;
                self.smartChargingStatusMessage = std::string(kSmartChargingNeedsNewHelper);
                if (completion) completion(false, kSmartChargingNeedsNewHelper);
                return;
            }
            self.xpcClient_->setSystemSmartCharging(
                !disabled, self.onMain([completion](ChargeService& engine, bool success, std::string message) {
                    engine.handleSmartChargingSwitchReply(success, message, completion);
                }));
        }));
}

// On success, the state is re-read from the system rather than taken from the request. The
// completion receives the helper's own message on both outcomes.
void ChargeService::handleSmartChargingSwitchReply(bool success, const std::string& message,
                                                   const Completion& completion) {
    isUpdatingSmartCharging = false;
    if (success) {
        smartChargingStatusMessage = std::nullopt;
        refreshSmartChargingState();
    } else {
        smartChargingStatusMessage = message;
    }
    if (completion) completion(success, message);
}

}  // namespace kelvara::app
