// The system's low-power mode: switched as a whole, and read and set per
// power source through the helper.
#include "app/charge/ChargeService.h"
#include "app/charge/HelperVersion.h"
#include "app/charge/XPCClient.h"

namespace kelvara::app {

void ChargeService::enableLowPowerMode() {
    // Both replies go through onMain and handleLowPowerModeReply, so the result is handled on the
    // main loop.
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

// The flag is persisted only after success. refreshLowPowerModeStatus then overwrites it with the
// system flag it reads.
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

void ChargeService::refreshLowPowerModeStatus() {
    // The local flag is always refreshed. The per-source settings are read through the helper only
    // when control is available and no set is in flight.
    isLowPowerModeEnabled = systemLowPowerFlag();
    if (!isControlAvailable() || isUpdatingLowPowerMode()) return;
    xpcClient_->getHelperVersion(onMain([](ChargeService& self, std::optional<std::string> version) {
        self.readLowPowerSettings(version);
    }));
}

void ChargeService::readLowPowerSettings(const std::optional<std::string>& helperVersion) {
    // A missing or too-old helper version marks the settings unavailable, with a fixed message,
    // and nothing more is read.
    if (!helperVersion || !helperVersionAtLeast(*helperVersion, kLowPowerMinHelperVersion)) {
        lowPowerSettingsAvailable = false;
        lowPowerSettingsMessage = std::string(kLowPowerNeedsNewHelper);
        return;
    }
    xpcClient_->getLowPowerModeSettings(
        onMain([](ChargeService& self, bool success, bool onBattery, bool onAdapter, std::string message) {
            self.lowPowerSettingsAvailable = success;
            if (success) {
                self.lowPowerSettingsMessage = std::nullopt;
                self.lowPowerOnBattery = onBattery;
                self.lowPowerOnAdapter = onAdapter;
            } else {
                self.lowPowerSettingsMessage = message;
            }
            self.isLowPowerModeEnabled = self.systemLowPowerFlag();
        }));
}

// Requests are ignored while the settings are unavailable. While a set is in flight, the newest
// value per power source is held back and sent after the reply.
void ChargeService::setLowPowerMode(bool enabled, bool onBattery) {
    if (!lowPowerSettingsAvailable()) return;
    if (isUpdatingLowPowerMode()) {
        (onBattery ? heldLowPowerOnBattery_ : heldLowPowerOnAdapter_) = enabled;
        return;
    }
    sendLowPowerMode(enabled, onBattery);
}

void ChargeService::sendLowPowerMode(bool enabled, bool onBattery) {
    isUpdatingLowPowerMode = true;
    xpcClient_->setLowPowerMode(enabled, onBattery, onMain([](ChargeService& self, bool success, std::string message) {
        self.handleSetLowPowerModeReply(success, message);
    }));
}

void ChargeService::handleSetLowPowerModeReply(bool success, const std::string& message) {
    isUpdatingLowPowerMode = false;
    if (success) {
        lastError = std::nullopt;
        lowPowerSettingsMessage = std::nullopt;
    } else {
        lastError = message;
        lowPowerSettingsMessage = message;
    }
    // A request held back behind this one goes now; the settings are read
    // again after the last reply.
    for (auto* held : {&heldLowPowerOnBattery_, &heldLowPowerOnAdapter_}) {
        if (!*held) continue;
        const bool enabled = **held;
        held->reset();
        if (!lowPowerSettingsAvailable()) continue;
        sendLowPowerMode(enabled, held == &heldLowPowerOnBattery_);
        return;
    }
    if (success) refreshLowPowerModeStatus();
}

}  // namespace kelvara::app
