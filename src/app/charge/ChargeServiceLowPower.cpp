// The system's low-power mode switched as a whole.
#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"

namespace kelvara::app {

void ChargeService::enableLowPowerMode() {
    xpcClient_->enableLowPowerMode(onMain([](ChargeService& self, bool success, std::string message) {
        self.handleLowPowerModeReply(true, success, message);
    }));
}

void ChargeService::disableLowPowerMode() {
    xpcClient_->disableLowPowerMode(onMain([](ChargeService& self, bool success, std::string message) {
        self.handleLowPowerModeReply(false, success, message);
    }));
}

void ChargeService::toggleLowPowerMode() {
    if (isLowPowerModeEnabled()) {
        disableLowPowerMode();
    } else {
        enableLowPowerMode();
    }
}

void ChargeService::handleLowPowerModeReply(bool enabled, bool success, const std::string& message) {
    if (!success) {
        lastError = message;
        return;
    }
    isLowPowerModeEnabled = enabled;
    write("isLowPowerModeEnabled", platform::PropertyValue::boolean(enabled));
    refreshLowPowerModeStatus();
    lastError = std::nullopt;
}

}  // namespace kelvara::app
