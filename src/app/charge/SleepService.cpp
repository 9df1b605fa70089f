/*
 * Holds the sleep settings loaded from user defaults. Whenever a setting, the charge limit or the
 * connection changes, it sends the effective stop-charging and prevent-sleep flags, with the
 * current limit, to the helper. Battery status updates drive a throttled query of whether the
 * helper is keeping the machine awake. A wake refreshes the battery and resends the configuration,
 * and one interval later the charge service rechecks its control. All handlers run on the main
 * executor and do nothing once lifetime_ has ended.
 */
#include "app/charge/SleepService.h"

#include <chrono>

namespace kelvara::app {

SleepService::SleepService(Executor& main, ChargeService& chargeService,
                           std::shared_ptr<BatteryService> batteryService, std::shared_ptr<XPCClient> xpcClient,
                           std::shared_ptr<platform::UserDefaults> defaults, platform::SystemEvents& systemEvents)
    : main_(main),
      chargeService_(chargeService),
      batteryService_(std::move(batteryService)),
      xpcClient_(std::move(xpcClient)),
      defaults_(std::move(defaults)) {
    // Preferences are loaded before any subscription, so the first push already carries the stored
    // values.
    loadPreferences();

    // Each publication is handled on a later main-queue turn, as a
    // main-queue delivery would be.
    auto later = [this](auto fn) {
        // Each handler posts to the main executor and checks lifetime_ when it runs, so a
        // publication that comes after the service is destroyed does nothing.
        return [this, alive = lifetime_.weak(), fn](const auto& value) {
            main_.post([alive, fn, value] {
                if (!alive.expired()) fn(value);
            });
        };
    };
    // A disconnect sends nothing; the push made on the next connection carries the settings of
    // that moment.
    cancellables_.push_back(xpcClient_->isConnected.subscribe(later([this](bool connected) {
        if (connected) pushSleepBehaviorConfig();
    })));
    cancellables_.push_back(
        chargeService_.chargeLimit.subscribe(later([this](std::int64_t) { pushSleepBehaviorConfig(); })));
    // Battery updates only trigger the status query, which limits itself to one request per
    // kStatusQueryInterval.
    cancellables_.push_back(batteryService_->status.subscribe(
        later([this](const BatteryStatus&) { querySleepPreventionStatusIfNeeded(); })));
    cancellables_.push_back(systemEvents.observe(
        main_, weakCapture(this, lifetime_, [](SleepService& self, platform::SystemEvent event) {
            self.handleSystemEvent(event);
        })));

    // A connection that was already up before the subscriptions were made gets the configuration
    // now rather than on a later change.
    if (xpcClient_->isConnected()) pushSleepBehaviorConfig();
}

void SleepService::loadPreferences() {
    if (!defaults_) return;
    // A stored text that matches no SleepMode falls back to continueMode; a missing or non-string
    // value keeps the current mode.
    if (auto raw = defaults_->object(kSleepModeKey); raw && raw->asString()) {
        sleepMode = sleepModeFromRaw(*raw->asString()).value_or(SleepMode::continueMode);
    }
    // Flags are taken only when stored as booleans; otherwise the defaults stay (stop true,
    // prevent false).
    if (auto flag = defaults_->object(kStopChargingOnSleepKey); flag && flag->isBoolean()) {
        stopChargingOnSleep = *flag->asBoolean();
    }
    if (auto flag = defaults_->object(kPreventSleepAboveLimitKey); flag && flag->isBoolean()) {
        preventSleepAboveLimit = *flag->asBoolean();
    }
}

void SleepService::setSleepMode(SleepMode mode) {
    sleepMode = mode;
    // The mode is stored by its raw text, the form that loadPreferences reads back through
    // sleepModeFromRaw.
    if (defaults_) defaults_->set(kSleepModeKey, platform::PropertyValue::string(rawValue(mode)));
    pushSleepBehaviorConfig();
}

void SleepService::setStopChargingOnSleep(bool enabled) {
    stopChargingOnSleep = enabled;
    if (defaults_) defaults_->set(kStopChargingOnSleepKey, platform::PropertyValue::boolean(enabled));
    pushSleepBehaviorConfig();
}

void SleepService::pushSleepBehaviorConfig() {
    // Without a connection nothing is sent or remembered, and the reply is
    // ignored: the next connection pushes the values of that moment.
    xpcClient_->configureSleepBehavior(effectiveStopCharging(), effectivePreventSleep(), chargeService_.chargeLimit(),
                                       [](bool, const std::string&) {});
}

void SleepService::querySleepPreventionStatusIfNeeded() {
    if (!xpcClient_->isConnected()) {
        // Without a connection no status can be asked, so the shown state is cleared; it is
        // written only when it changes, so the same value is not republished.
        if (isSleepPrevented()) isSleepPrevented = false;
        return;
    }
    const MonoTime now = main_.now();
    // This is the throttle: with the 15 second interval, status updates at 0, 5 and 16 seconds
    // send queries at 0 and 16 only.
    if (lastStatusQueryAt_ &&
        std::chrono::duration<double>(now - *lastStatusQueryAt_).count() < kStatusQueryInterval) {
        return;
    }
    // The time is taken before the reply arrives, so an unanswered query still holds off the next
    // one for the full interval.
    lastStatusQueryAt_ = now;
    xpcClient_->getSleepPreventionStatus([this, alive = lifetime_.weak()](bool prevented) {
        // The reply is brought back to the main executor and applied only while the service lives.
        main_.post([this, alive, prevented] {
            if (alive.expired()) return;
            if (isSleepPrevented() != prevented) isSleepPrevented = prevented;
        });
    });
}

void SleepService::handleSystemEvent(platform::SystemEvent event) {
    if (event == platform::SystemEvent::WillSleep) {
        isSleeping = true;
        return;
    }
    // Any event other than WillSleep and DidWake is ignored.
    if (event != platform::SystemEvent::DidWake) return;
    isSleeping = false;
    batteryService_->refresh();
    pushSleepBehaviorConfig();
    // The recheck runs kRecheckAfterWake (one second) after the refresh and the push were started.
    main_.postAfter(seconds(kRecheckAfterWake),
                    weakCapture(this, lifetime_, [](SleepService& self) { self.chargeService_.checkChargeControl(); }));
}

}  // namespace kelvara::app
