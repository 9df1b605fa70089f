#pragma once
// The state of the first-launch walk: whether it is shown, its step, what
// the system-settings check found, and whether it was ever finished or
// skipped ("hasCompletedOnboarding"). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "app/shell/SystemSettingsStatus.h"
#include "base/Published.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

struct OnboardingHooks {
    // Each read answers now; an undetermined read counts as off. Empty:
    // the system's charge-policy detector.
    std::function<bool()> systemChargeLimitActive;
    std::function<bool()> optimizedChargingEnabled;
    // The machine's low-power state; empty: off.
    std::function<bool()> lowPowerModeEnabled;
    // Opens an address through the workspace; empty: the platform's.
    std::function<bool(const std::string&)> openURL;
};

class OnboardingManager {
public:
    static constexpr const char* kCompletedKey = "hasCompletedOnboarding";
    static constexpr int kTotalSteps = 4;
    static constexpr const char* kBatterySettingsURL =
        "x-apple.systempreferences:com.apple.Battery-Settings.extension";

    // defaults: where the flag is kept; null: the standard defaults.
    explicit OnboardingManager(std::shared_ptr<platform::UserDefaults> defaults = {}, OnboardingHooks hooks = {});
    OnboardingManager(const OnboardingManager&) = delete;
    OnboardingManager& operator=(const OnboardingManager&) = delete;

    // The process-wide instance, built on first use unless one was set.
    static std::shared_ptr<OnboardingManager> shared();
    static void setShared(std::shared_ptr<OnboardingManager> manager);

    WillChangeSignal objectWillChange;
    Published<bool> showOnboarding{false, &objectWillChange};
    Published<int> currentStep{0, &objectWillChange};
    Published<SystemSettingsStatus> systemStatus{{}, &objectWillChange};
    Published<bool> hasCompletedOnboarding{false, &objectWillChange};

    void checkAndShowIfNeeded();
    void checkSystemSettings();
    void openBatterySettings();
    void nextStep();
    void previousStep();
    void completeOnboarding();
    void skipOnboarding();

private:
    std::shared_ptr<platform::UserDefaults> defaults_;
    OnboardingHooks hooks_;
};

}  // namespace kelvara::app
