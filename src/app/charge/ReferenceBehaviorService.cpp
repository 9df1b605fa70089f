/*
 * Turns three preferences into system state and keeps it in step: two power assertions, and a
 * repeating lid poll on the main executor that locks the screen when the lid goes from open to
 * closed. When a charge service and system events are given, a sleep and wake hook also asks the
 * charge service to inhibit charging. Each preference subscription re-applies its setting on a
 * later main turn, guarded by the service's lifetime, and start applies all three at once. The
 * shared instance sits behind a mutex so that any thread can fetch it.
 */
#include "app/charge/ReferenceBehaviorService.h"

#include <mutex>

namespace kelvara::app {

namespace {
std::mutex sharedMutex;
std::shared_ptr<ReferenceBehaviorService> sharedService;
}  // namespace

ReferenceBehaviorService::ReferenceBehaviorService(Executor& main, ReferenceBehaviorDependencies dependencies)
    : main_(main), dependencies_(std::move(dependencies)) {}

std::shared_ptr<ReferenceBehaviorService> ReferenceBehaviorService::shared() {
    std::lock_guard lock(sharedMutex);
    return sharedService;
}

void ReferenceBehaviorService::setShared(std::shared_ptr<ReferenceBehaviorService> service) {
    std::lock_guard lock(sharedMutex);
    sharedService = std::move(service);
}

void ReferenceBehaviorService::start(std::shared_ptr<SettingsManager> settings, ChargeService* chargeService) {
    settings_ = std::move(settings);

    // The value delivered on subscription runs each handler once more on
    // a later main-queue turn, as a main-queue delivery would.
    auto onMain = [this](auto fn) {
        // alive is a weak handle on the service's lifetime; a handler posted just before the
        // service dies finds it expired and does nothing.
        return [this, alive = lifetime_.weak(), fn](const auto&) {
            main_.post([this, alive, fn] {
                if (!alive.expired()) fn();
            });
        };
    };
    lifetimeCancellables_.push_back(
        settings_->displayOffWhenInactivePolicy.subscribe(onMain([this] { applyDisplayPolicy(); })));
    lifetimeCancellables_.push_back(settings_->lockScreenWhenClosed.subscribe(onMain([this] {
        if (settings_->lockScreenWhenClosed()) {
            startClamshellPolling();
        } else {
            stopClamshellPolling();
        }
    })));
    lifetimeCancellables_.push_back(
        settings_->completelyDisableSleep.subscribe(onMain([this] { applySleepDisable(); })));

    applyDisplayPolicy();
    applySleepDisable();
    if (settings_->lockScreenWhenClosed()) startClamshellPolling();

    if (!chargeService || !dependencies_.systemEvents) return;
    // The preference is read when the notification arrives, so a change
    // takes effect at the next sleep or wake.
    sleepObservers_.push_back(dependencies_.systemEvents->observe(
        main_, weakCapture(this, lifetime_, [chargeService](ReferenceBehaviorService& self, platform::SystemEvent e) {
            if (e != platform::SystemEvent::WillSleep && e != platform::SystemEvent::DidWake) return;
            if (!self.settings_->stopChargingWhenSleeping()) return;
            chargeService->applySleepChargeInhibit(e == platform::SystemEvent::WillSleep);
        })));
}

void ReferenceBehaviorService::applyDisplayPolicy() {
    if (!settings_) return;
    replaceAssertion(displayAssertion_, settings_->displayOffWhenInactivePolicy() == DisplayOffPolicy::keepOn,
                     platform::kIOPMAssertionTypePreventUserIdleDisplaySleep, kDisplayAssertionName);
}

void ReferenceBehaviorService::applySleepDisable() {
    if (!settings_) return;
    replaceAssertion(sleepDisableAssertion_, settings_->completelyDisableSleep(),
                     platform::kIOPMAssertionTypePreventUserIdleSystemSleep, kSleepDisableAssertionName);
}

void ReferenceBehaviorService::replaceAssertion(platform::IOPMAssertionID& held, bool wanted, const char* type,
                                                const char* name) {
    auto* assertions = dependencies_.assertions;
    if (!assertions) return;
    // The old assertion is released first, so a change of preference never leaves two held, and
    // turning the preference off leaves none.
    if (held != 0) assertions->release(held);
    held = 0;
    if (!wanted) return;
    // A failure leaves 0; it is tried again when the preference next
    // changes.
    platform::IOPMAssertionID id = 0;
    if (assertions->createWithName(type, platform::kIOPMAssertionLevelOn, name, &id) == platform::kIOReturnSuccess) {
        held = id;
    }
}

void ReferenceBehaviorService::startClamshellPolling() {
    // A timer already set means polling is running; a second start would double the polls.
    if (clamshellTimer_) return;
    scheduleClamshellPoll();
}

void ReferenceBehaviorService::scheduleClamshellPoll() {
    clamshellTimer_ = main_.postAfter(seconds(kClamshellPollInterval),
                                      weakCapture(this, lifetime_, [](ReferenceBehaviorService& self) {
                                          // The next poll is scheduled before this one reads, so
                                          // the cycle keeps its pace even when pollClamshell
                                          // returns early.
                                          self.scheduleClamshellPoll();
                                          self.pollClamshell();
                                      }));
}

void ReferenceBehaviorService::stopClamshellPolling() {
    if (clamshellTimer_) main_.cancel(*clamshellTimer_);
    clamshellTimer_.reset();
    // Forgetting the last state makes the first closed reading after a restart count as a new
    // closing, which locks.
    lastClamshellClosed_ = false;
}

void ReferenceBehaviorService::pollClamshell() {
    if (!dependencies_.iokit) return;
    const auto entries = dependencies_.iokit->matchingEntryProperties("AppleSmartBattery");
    if (entries.empty()) return;
    const auto property = entries.front().find("Clamshell");
    // A missing battery entry or a Clamshell value that is not a boolean leaves the last state as
    // it was.
    if (property == entries.front().end() || !property->second.isBoolean()) return;
    const bool wasClosed = lastClamshellClosed_;
    lastClamshellClosed_ = *property->second.asBoolean();
    // Only a change from open to closed locks: the readings closed, closed, open, closed lock
    // twice, at the first and fourth poll.
    if (lastClamshellClosed_ && !wasClosed) lockScreenNow();
}

void ReferenceBehaviorService::lockScreenNow() {
    if (dependencies_.startScreenSaver) dependencies_.startScreenSaver();
}

}  // namespace kelvara::app
