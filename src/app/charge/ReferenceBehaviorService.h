#pragma once
// Carries out, inside the application's own process, the preferences that
// need no helper: keep the display on, keep the system awake, lock the
// screen when the lid closes, pause charging for the length of a sleep.
// Also holds the preferences object and the dashboard's visibility for the
// services that read them.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/charge/ChargeService.h"
#include "app/model/SettingsManager.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Signal.h"
#include "platform/IOKit.h"
#include "platform/PowerAssertions.h"
#include "platform/SystemEvents.h"

namespace kelvara::app {

// The system facilities the service uses; a missing one does nothing.
struct ReferenceBehaviorDependencies {
    platform::PowerAssertions* assertions = nullptr;
    platform::IOKit* iokit = nullptr;
    platform::SystemEvents* systemEvents = nullptr;
    // Starts the system's screen saver; its failure is of no interest.
    std::function<void()> startScreenSaver;
};

class ReferenceBehaviorService {
public:
    static constexpr double kClamshellPollInterval = 3.0;
    static constexpr const char* kDisplayAssertionName = "Kelvara: Keep Display On";
    static constexpr const char* kSleepDisableAssertionName = "Kelvara: Disable Sleep Completely";

    ReferenceBehaviorService(Executor& main, ReferenceBehaviorDependencies dependencies);
    ReferenceBehaviorService(const ReferenceBehaviorService&) = delete;
    ReferenceBehaviorService& operator=(const ReferenceBehaviorService&) = delete;

    // The process-wide instance, installed by the application at start-up.
    static std::shared_ptr<ReferenceBehaviorService> shared();
    static void setShared(std::shared_ptr<ReferenceBehaviorService> service);

    // Once, at launch. chargeService may be null (no sleep hooks) and must
    // otherwise outlive the service.
    void start(std::shared_ptr<SettingsManager> settings, ChargeService* chargeService);
    void lockScreenNow();

    const std::shared_ptr<SettingsManager>& settings() const { return settings_; }
    bool dashboardVisible = false;

    platform::IOPMAssertionID displayAssertion() const { return displayAssertion_; }
    platform::IOPMAssertionID sleepDisableAssertion() const { return sleepDisableAssertion_; }
    bool isClamshellPolling() const { return clamshellTimer_.has_value(); }

private:
    void applyDisplayPolicy();
    void applySleepDisable();
    void replaceAssertion(platform::IOPMAssertionID& held, bool wanted, const char* type, const char* name);
    void startClamshellPolling();
    void stopClamshellPolling();
    void scheduleClamshellPoll();
    void pollClamshell();

    Executor& main_;
    ReferenceBehaviorDependencies dependencies_;
    std::shared_ptr<SettingsManager> settings_;
    platform::IOPMAssertionID displayAssertion_ = 0;
    platform::IOPMAssertionID sleepDisableAssertion_ = 0;
    std::optional<TaskId> clamshellTimer_;
    bool lastClamshellClosed_ = false;
    std::vector<Subscription> sleepObservers_;
    std::vector<Subscription> lifetimeCancellables_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
