/*
 * Holds the first-launch walk's state as published values that views observe, and persists only
 * the completed flag in user defaults. checkAndShowIfNeeded starts the walk at step 0 and probes
 * system settings through hooks, which fall back to the battery settings detector. Completing or
 * skipping both hide the walk and store the flag.
 */
#include "app/shell/OnboardingManager.h"

#include "app/model/BatterySettingsDetector.h"
#include "platform/Workspace.h"

namespace kelvara::app {

namespace {

// A function-local static creates the shared slot on first use; setShared can replace it, and
// shared builds a default only while the slot is empty.
std::shared_ptr<OnboardingManager>& sharedInstance() {
    static std::shared_ptr<OnboardingManager> instance;
    return instance;
}

}  // namespace

OnboardingManager::OnboardingManager(std::shared_ptr<platform::UserDefaults> defaults, OnboardingHooks hooks)
    : defaults_(defaults ? std::move(defaults) : platform::UserDefaults::standard()), hooks_(std::move(hooks)) {
    // A failed or undetermined detector result counts as off, so a probe that fails never reports
    // a limit.
    if (!hooks_.systemChargeLimitActive) {
        hooks_.systemChargeLimitActive = [] {
            auto result = BatterySettingsDetector::detectViaPowerdPlist();
            return result && result->isEnabled;
        };
    }
    if (!hooks_.optimizedChargingEnabled) {
        hooks_.optimizedChargingEnabled = [] {
            auto result = BatterySettingsDetector::detectOptimizedCharging();
            return result && result->isEnabled;
        };
    }
    if (defaults_) {
        // A stored value that is not a boolean reads as not completed, and an absent key leaves
        // the default false.
        if (auto stored = defaults_->object(kCompletedKey)) hasCompletedOnboarding.set(stored->asBoolean().value_or(false));
    }
}

std::shared_ptr<OnboardingManager> OnboardingManager::shared() {
    auto& instance = sharedInstance();
    if (!instance) instance = std::make_shared<OnboardingManager>();
    return instance;
}

void OnboardingManager::setShared(std::shared_ptr<OnboardingManager> manager) { sharedInstance() = std::move(manager); }

void OnboardingManager::checkAndShowIfNeeded() {
    if (hasCompletedOnboarding()) return;
    showOnboarding = true;
    currentStep = 0;
    // Settings are probed on each start of the walk, so a new walk always shows the current system
    // state.
    checkSystemSettings();
}

void OnboardingManager::checkSystemSettings() {
    SystemSettingsStatus status;
    status.hasSystemChargeLimit = hooks_.systemChargeLimitActive();
    status.hasOptimizedBatteryCharging = hooks_.optimizedChargingEnabled();
    // Low power has no default probe, so an empty hook reads as off.
    status.isLowPowerModeEnabled = hooks_.lowPowerModeEnabled && hooks_.lowPowerModeEnabled();
    systemStatus = status;
}

void OnboardingManager::openBatterySettings() {
    // An injected opener takes precedence; without one the current workspace opens the settings,
    // and with neither nothing happens.
    if (hooks_.openURL) {
        hooks_.openURL(kBatterySettingsURL);
    } else if (auto workspace = platform::Workspace::current()) {
        workspace->openURL(kBatterySettingsURL);
    }
}

void OnboardingManager::nextStep() {
    // Clamped to 0…kTotalSteps−1, so with 4 steps nextStep does nothing at step 3.
    if (currentStep() < kTotalSteps - 1) currentStep = currentStep() + 1;
}

void OnboardingManager::previousStep() {
    if (currentStep() >= 1) currentStep = currentStep() - 1;
}

void OnboardingManager::completeOnboarding() {
    hasCompletedOnboarding = true;
    showOnboarding = false;
    // Written after the published values change, so observers see completion even when there is no
    // defaults store.
    if (defaults_) defaults_->set(kCompletedKey, platform::PropertyValue::boolean(true));
}

void OnboardingManager::skipOnboarding() { completeOnboarding(); }

}  // namespace kelvara::app
