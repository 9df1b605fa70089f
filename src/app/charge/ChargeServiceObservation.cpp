// How the engine is woken (helper link, battery, gauging), the helper
// banner, sleep, helper removal and quitting.
#include "app/charge/ChargeService.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "base/Log.h"

namespace kelvara::app {

using platform::PropertyValue;

namespace {

// Major version of the running system, 0 when unknown.
int systemMajorVersion(platform::SystemInfo& info) {
    auto version = info.stringValue("kern.osproductversion");
    if (!version) return 0;
    try {
        return std::stoi(*version);
    } catch (...) {
        return 0;
    }
}

}  // namespace

void ChargeService::setupXPCObservation() {
    cancellables_.push_back(xpcClient_->isConnected.subscribe(onMain([](ChargeService& self, bool connected) {
        self.controlLostToFailure_ = false;
        self.isControlAvailable = connected || self.nativeControlReady_;
        self.updateHelperSetupBannerVisibility(connected);
        if (connected) {
            self.lastError = std::nullopt;
            // The helper may keep a discharge this engine knows nothing of
            // (one asked for before the application restarted); ending it
            // costs nothing when none runs. Sent first, it reaches the
            // helper before anything the loop asks for next.
            if (!self.isDischarging() && !self.isApplying_) self.xpcClient_->disableDischarge(nullptr);
            self.checkChargeControl();
            self.refreshLowPowerModeStatus();
        } else {
            self.lowPowerSettingsAvailable = false;
        }
    })));
    cancellables_.push_back(
        xpcClient_->connectionState.subscribe(onMain([](ChargeService& self, XPCConnectionState state) {
            if (state.isFailed()) {
                self.lastError = state.message();
            } else if (state.isConnected()) {
                self.lastError = std::nullopt;
            }
        })));
}

void ChargeService::setupBatteryObservation() {
    dischargeNotifyCancellable_ = isDischarging.observeChanges(
        [this, last = std::make_shared<bool>(isDischarging())](const bool& discharging) {
            if (discharging == *last) return;
            *last = discharging;
            main_.post([this, alive = lifetime_.weak(), discharging] {
                if (!alive.expired()) notifications()->dischargeInfo(discharging);
            });
        });
    if (hooks_.observePowerState) {
        cancellables_.push_back(hooks_.observePowerState(onMain([](ChargeService& self) {
            self.refreshLowPowerModeStatus();
        })));
    }
    if (auto battery = batteryService_.lock()) {
        cancellables_.push_back(battery->status.subscribe(onMain([](ChargeService& self, BatteryStatus status) {
            self.handleBatteryStatus(status);
        })));
    }
}

void ChargeService::handleBatteryStatus(const BatteryStatus& status) {
    isLowPowerModeEnabled = systemLowPowerFlag();
    const bool plugged = status.isPluggedIn;
    if (lastLowPowerSource_ != plugged) {
        lastLowPowerSource_ = plugged;
        refreshLowPowerModeStatus();
    }
    if (lastHighPowerSource_ != plugged) {
        lastHighPowerSource_ = plugged;
        applyHighPowerModeForCurrentSource();
    }
    checkOverchargeOnLaunchIfNeeded();
    checkChargeControl();
}

void ChargeService::setupGaugingObservation() {
    auto* gauging = gaugingMonitor();
    if (!gauging) return;
    gaugingCancellable_ = gauging->isGaugingActive.subscribe(onMain([](ChargeService& self, bool active) {
        self.isGaugingActive = active;
        if (!active) self.isGaugingDeferLogged_ = false;
    }));
}

void ChargeService::updateHelperSetupBannerVisibility(bool connected) {
    if (helperBannerShowWork_) main_.cancel(*helperBannerShowWork_);
    helperBannerShowWork_.reset();
    if (connected) {
        shouldShowHelperSetupBanner = false;
        return;
    }
    const double delay = isPrivilegedHelperInstalled() ? kBannerDelayInstalled : kBannerDelayMissing;
    helperBannerShowWork_ = main_.postAfter(seconds(delay), [this, alive = lifetime_.weak()] {
        if (alive.expired()) return;
        helperBannerShowWork_.reset();
        if (!xpcClient_->isConnected()) shouldShowHelperSetupBanner = true;
    });
}

bool ChargeService::isPrivilegedHelperInstalled() const {
    if (xpcClient_->isConnected()) return true;
    if (hooks_.isLibraryHelperDeployed && hooks_.isLibraryHelperDeployed()) return true;
    return xpcClient_->isHelperInstalled();
}

bool ChargeService::isPrivilegedHelperReady() const { return xpcClient_->isConnected(); }

std::string ChargeService::helperDaemonStatusText() const {
    return hooks_.daemonStatusText ? hooks_.daemonStatusText() : std::string();
}

// A connected helper runs, so it needs no approval: the panel asks this on
// every refresh, and only an unconnected helper costs a look at launchd.
bool ChargeService::helperNeedsApproval() const {
    if (xpcClient_->isConnected()) return false;
    if (systemMajorVersion(systemInfo()) < 13 || !hooks_.installer) return false;
    return hooks_.installer->registrationStatus() == HelperInstaller::kRequiresApproval;
}

void ChargeService::installPrivilegedHelper(Completion completion) {
    if (!hooks_.installer) {
        if (completion) completion(false, "无法安装 Helper");
        return;
    }
    auto xpc = xpcClient_;
    hooks_.installer->installHelper([xpc, completion = std::move(completion)](bool success, std::string message) {
        if (success) xpc->connect();
        if (completion) completion(success, message);
    });
}

void ChargeService::installPrivilegedHelperWithAdmin(Completion completion) {
    if (!hooks_.installer) {
        if (completion) completion(false, "无法安装 Helper");
        return;
    }
    hooks_.installer->installHelperWithAdminPrivileges(std::move(completion));
}

void ChargeService::openLoginItemsSettings() {
    if (hooks_.openLoginItemsSettings) hooks_.openLoginItemsSettings();
}

void ChargeService::applySleepChargeInhibit(bool sleeping) {
    if (sleeping) {
        if (isCalibrating() || !isChargingEnabled() || isDischarging() || isRemovingHelper_ || handedBack_) return;
        sleepInhibitPreviouslyCharging_ = true;
        performDisableCharging();
    } else if (sleepInhibitPreviouslyCharging_) {
        sleepInhibitPreviouslyCharging_ = false;
        performEnableCharging();
    }
}

void ChargeService::sendHandBack(const std::shared_ptr<ChargeHandBack>& handBack, bool endDischarge,
                                 bool chargingOn) {
    // Ending the discharge comes first; charging on follows its reply, so the
    // helper never sees them overlap. Each answer is best effort.
    auto xpc = xpcClient_;
    auto alive = lifetime_.weak();
    auto enable = [this, xpc, handBack, alive, chargingOn] {
        if (!chargingOn) {
            handBack->finish();
            return;
        }
        xpc->enableCharging([this, handBack, alive](bool success, std::string) {
            handBack->schedule([this, handBack, alive, success] {
                if (success && !alive.expired()) {
                    isChargingEnabled = true;
                    isDischarging = false;
                    updateChargeMode();
                }
                handBack->finish();
            });
        });
    };
    if (!endDischarge) {
        enable();
        return;
    }
    xpc->disableDischarge([handBack, enable](bool, std::string) {
        handBack->done(HandBackPart::discharge);
        handBack->schedule(enable);
    });
}

std::shared_ptr<ChargeHandBack> ChargeService::cleanup() {
    // A run is not resumed at the next launch, so what it changed (the
    // limit, discharge to the limit, sailing) is stored back first.
    stopCalibration();
    cancellables_.clear();
    cancelQueuedRequests();
    handedBack_ = true;
    if (isSailingModeEnabled()) {
        isSailingModeEnabled = false;
        write("isSailingModeEnabled", PropertyValue::boolean(false));
        sailingPhase = SailingPhase::idle;
        isSailingPaused = false;
        sailingPauseReason = std::nullopt;
    }
    // What a command still in flight did is known only once it lands (its
    // reply, failure or time-out): then the discharge is ended whatever it
    // was, and on the helper path charging is handed back. On the native
    // path the system limit stays in force.
    const bool inFlight = isApplying_;
    const bool endDischarge = inFlight || isDischarging();
    const bool chargingOn = !isNativeChargeLimitSupported() && (endDischarge || !isChargingEnabled());
    std::vector<HandBackPart> parts;
    if (endDischarge) parts.push_back(HandBackPart::discharge);
    if (chargingOn) parts.push_back(HandBackPart::charging);
    auto handBack = std::make_shared<ChargeHandBack>(main_, parts);
    if (!parts.empty()) {
        inFlight_->whenLanded([this, alive = lifetime_.weak(), handBack, endDischarge, chargingOn] {
            handBack->schedule([this, alive, handBack, endDischarge, chargingOn] {
                if (alive.expired()) {
                    handBack->finish();
                    return;
                }
                sendHandBack(handBack, endDischarge, chargingOn);
            });
        });
    } else {
        handBack->finish();
    }
    releaseShared();
    return handBack;
}

void ChargeService::uninstallPrivilegedHelper(Completion completion) {
    Executor* main = &main_;
    auto alive = lifetime_.weak();
    auto finish = [this, main, alive, completion](bool success, std::string message) {
        main->post([this, alive, completion, success, message] {
            if (!alive.expired()) isRemovingHelper_ = false;
            if (completion) completion(success, message);
        });
    };
    if (systemMajorVersion(systemInfo()) < 13) {
        finish(false, kRemovalNeedsVentura);
        return;
    }
    // The loop sends nothing until the removal is over: a limit held again
    // after the hand-back would outlive the helper.
    isRemovingHelper_ = true;
    cancelQueuedRequests();

    // The helper is asked to end any discharge, hand charging back and write
    // back the SMC values it saved. The removal goes on once charging is back
    // or when the engine holds nothing; otherwise (a failed step, the link
    // gone, no answer within the bound) the helper stays, as nothing else
    // could undo what it holds.
    struct Progress {
        bool started = false;
        bool dischargeEnded = false;
        bool chargingOn = false;
        std::string failure;
    };
    auto progress = std::make_shared<Progress>();
    auto note = [progress](bool ok, const std::string& message) {
        if (!ok && progress->failure.empty()) progress->failure = message.empty() ? "Helper 未应答" : message;
        return ok;
    };
    auto unregister = hooks_.unregisterHelper;
    auto remove = [this, alive, progress, unregister, finish] {
        if (progress->started) return;
        progress->started = true;
        const bool handedBack = progress->dischargeEnded && progress->chargingOn;
        const bool holds = alive.expired() || isApplying_ || isDischarging() ||
                           (!isNativeChargeLimitSupported() && !isChargingEnabled());
        if (!handedBack && holds) {
            const std::string why = progress->failure.empty() ? "Helper 未及时应答" : progress->failure;
            Log::writef("ChargeService", "未能交还充电控制（%s），保留 Helper", why.c_str());
            finish(false, std::string(kRemovalFailedPrefix) + "未能交还充电控制（" + why + "），Helper 已保留");
            return;
        }
        if (!unregister) {
            finish(false, "无法卸载 Helper");
            return;
        }
        unregister([finish](bool success, std::string message) { finish(success, message); });
    };
    // Once the bound has passed and removal went on, a late reply sends
    // nothing more to the helper being removed. The steps hold the client
    // weakly: a reply waiting in the client's own connection must not keep
    // that client alive.
    std::weak_ptr<XPCClient> xpc = xpcClient_;
    // launchd ends the helper without its own uninstall, so clamshell sleep
    // switched off by it is given back here.
    auto clamshell = [main, xpc, progress, remove] {
        if (progress->started) return;
        auto client = xpc.lock();
        if (!client) return remove();
        client->getClamshellSleepDisabled([main, xpc, remove](std::optional<bool> answer) {
            const bool disabled = answer.value_or(false);
            main->post([xpc, disabled, main, remove] {
                auto client = xpc.lock();
                if (!disabled || !client) return remove();
                client->setClamshellSleepDisabled(false, [main, remove](bool, std::string) { main->post(remove); });
            });
        });
    };
    auto restore = [main, xpc, progress, clamshell] {
        if (progress->started) return;
        auto client = xpc.lock();
        if (!client) return clamshell();
        client->restoreOriginalSMCValues([main, clamshell](std::int64_t, std::string) { main->post(clamshell); });
    };
    // What the hand-back did is the engine's state too, so a removal that
    // fails leaves the loop to hold the limit again from where things are.
    auto enable = [this, alive, main, xpc, progress, note, restore] {
        if (progress->started) return;
        auto client = xpc.lock();
        if (!client) return restore();
        client->enableCharging([this, alive, main, progress, note, restore](bool ok, std::string message) {
            main->post([this, alive, progress, note, restore, ok, message] {
                progress->chargingOn = note(ok, message);
                if (ok && !alive.expired()) isChargingEnabled = true;
                restore();
            });
        });
    };
    auto endDischarge = [this, alive, main, xpc, progress, note, enable] {
        if (progress->started) return;
        auto client = xpc.lock();
        if (!client) return enable();
        client->disableDischarge([this, alive, main, progress, note, enable](bool ok, std::string message) {
            main->post([this, alive, progress, note, enable, ok, message] {
                progress->dischargeEnded = note(ok, message);
                if (ok && !alive.expired()) isDischarging = false;
                enable();
            });
        });
    };
    // A command still in flight lands first, so the hand-back comes after
    // whatever it did.
    inFlight_->whenLanded([main, endDischarge] { main->post(endDischarge); });
    main_.postAfter(seconds(kRemovalHandBackBound), remove);
}

}  // namespace kelvara::app
