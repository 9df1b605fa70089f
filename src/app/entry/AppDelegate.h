#pragma once
// Holds every long-lived service of the application for the life of the
// process, created in the start-up order the rest of the program relies on,
// builds the windows, runs the delayed launch steps, and hands charging
// back at quit.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/automation/AppIntentService.h"
#include "app/automation/TaskScheduler.h"
#include "app/charge/ChargeService.h"
#include "app/charge/QuitHandBackBound.h"
#include "app/charge/SleepService.h"
#include "app/charge/SystemCheckService.h"
#include "app/charge/XPCClient.h"
#include "app/energy/HighPowerAppService.h"
#include "app/panel/BannerCheckResult.h"
#include "app/entry/AppInterface.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/shell/LaunchAtLoginService.h"
#include "app/shell/OnboardingManager.h"
#include "app/shell/UpdateChecker.h"
#include "app/ui/ReduceMotionSource.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "platform/ApplicationEvents.h"
#include "platform/CodeSigning.h"
#include "platform/Platform.h"

namespace kelvara::app {

// What start-up needs besides the platform; every member may be left
// empty.
struct AppDelegateOptions {
    // The windows; null: no interface (the console build).
    AppInterface* interface = nullptr;
    // The preferences store; null: one over the process-wide defaults.
    std::shared_ptr<SettingsManager> settings;
    // The helper link; null: the real one to the helper's service.
    std::shared_ptr<XPCClient> xpcClient;
    // How the real link installs and removes the helper; null: it cannot.
    std::shared_ptr<HelperInstaller> helperInstaller;
    // The engine's surroundings; the machine facts and the gauging
    // watcher are filled in when left empty.
    ChargeServiceHooks chargeHooks;
    // The scheduler's surroundings; the engine and the preferences are
    // filled in.
    TaskSchedulerDependencies schedulerHooks;
    // Where the battery histories are kept between runs; empty: in memory
    // only.
    std::filesystem::path historyFile;
    // The system's Shortcuts host; null: none.
    platform::Intents* intents = nullptr;
    // The onboarding state; null: the process-wide one.
    std::shared_ptr<OnboardingManager> onboarding;
    // How the login item is kept; none: the system's record, not reachable.
    std::optional<LaunchAtLoginDependencies> launchAtLogin;
    // The update feed's site; none: the configured one.
    std::optional<std::string> updateFeedSite;
    UpdateCheckerEnvironment updateEnvironment;
    // How long quitting waits on the wall for the helper's last replies.
    Duration quitHandBackBound = kQuitHandBackBound;
};

class AppDelegate {
public:
    static constexpr double kOnboardingCheckDelay = 0.5;
    static constexpr double kFlipDockLaunchDelay = 0.5;
    static constexpr double kUpdateCheckDelay = 2.0;
    // The test animation: reopening an enabled dock, hiding a disabled one.
    static constexpr double kTestAnimationReopenDelay = 0.5;
    static constexpr double kTestAnimationHideDelay = 3.0;
    static constexpr double kOptimisedChargingDelay = 6.0;
    // An activation this soon after the user worked in our own windows is
    // theirs, not a request for the settings window.
    static constexpr double kOwnInteractionWindow = 1.0;

    using Options = AppDelegateOptions;

    // platform, codeSigning and applicationEvents must outlive the delegate.
    AppDelegate(Executor& main, platform::Platform& platform, platform::CodeSigning& codeSigning,
                platform::ApplicationEvents* applicationEvents, Options options = {});
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    // Hands charging back to the system and writes the histories once more;
    // returns once both are done or the bound has passed, so the process may
    // exit afterwards.
    void applicationWillTerminate();
    // A click on the application's icon: the settings window when nothing
    // of ours is on screen. Always handled.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // Someone asked for the settings window (the panel's button, a right
    // click): counts as working in our own windows.
    void openSettings();
    // The panel opened or closed.
    void noteOwnInteraction();
    // Replays the flip dock's animation, as the flip-dock page asks.
    void handleTestFlipDockAnimation();

    platform::Platform& platform() { return platform_; }
    SettingsManager& settings() { return *settings_; }
    BatteryService& batteryService() { return *batteryService_; }
    ChargeService& chargeService() { return *chargeService_; }
    XPCClient& xpcClient() { return *xpcClient_; }
    SleepService& sleepService() { return *sleepService_; }
    TaskScheduler& taskScheduler() { return *taskScheduler_; }
    HighPowerAppService& highPowerAppService() { return *highPowerAppService_; }
    SystemCheckService& systemCheckService() { return *systemCheckService_; }
    // The last conflict check as the panel's banner takes it.
    Published<std::optional<BannerCheckResult>>& bannerCheck() { return bannerCheck_; }
    const std::shared_ptr<BatteryService>& batteryServicePtr() const { return batteryService_; }
    OnboardingManager& onboardingManager() { return *onboardingManager_; }
    LaunchAtLoginService& launchAtLoginService() { return *launchAtLoginService_; }
    UpdateChecker& updateChecker() { return *updateChecker_; }
    OnboardingWindowController* onboardingWindowController() const { return onboardingWindowController_; }
    FlipDockController* flipDockController() const { return flipDockController_; }
    DesktopPowerGraphController* desktopPowerGraphController() const { return desktopPowerGraphController_; }
    // The accessibility setting that asks for less motion.
    ui::ReduceMotionSource& reduceMotion() { return reduceMotion_; }

    // The launch steps in the order they ran, delayed ones included.
    const std::vector<std::string>& launchSteps() const { return launchSteps_; }

private:
    void step(std::string name) { launchSteps_.push_back(std::move(name)); }
    void bringSettingsWindowForward();
    void stampAndBringSettingsWindowForward();
    void handleDidBecomeActive();
    void runOnboardingStep();
    void runOptimisedChargingStep();
    void runUpdateCheckStep();
    void handleOnboardingVisibility(bool show);
    void setupFlipDockBindings();
    void setupUpdateCheckerBindings();
    void refreshFlipDockContent();
    bool onboardingCompleted() const;
    bool isOnboardingWindowVisible() const;

    Executor& main_;
    platform::Platform& platform_;
    platform::CodeSigning& codeSigning_;
    platform::ApplicationEvents* applicationEvents_;
    Options options_;
    AppInterface* interface_;
    std::shared_ptr<SettingsManager> settings_;
    std::shared_ptr<BatteryService> batteryService_;
    std::shared_ptr<XPCClient> xpcClient_;
    std::unique_ptr<AppleBatteryGaugingMonitor> gauging_;
    std::unique_ptr<ChargeService> chargeService_;
    std::unique_ptr<SleepService> sleepService_;
    std::unique_ptr<AppIntentService> intentService_;
    std::shared_ptr<OnboardingManager> onboardingManager_;
    std::unique_ptr<LaunchAtLoginService> launchAtLoginService_;
    std::unique_ptr<UpdateChecker> updateChecker_;
    OnboardingWindowController* onboardingWindowController_ = nullptr;
    FlipDockController* flipDockController_ = nullptr;
    DesktopPowerGraphController* desktopPowerGraphController_ = nullptr;
    std::unique_ptr<TaskScheduler> taskScheduler_;
    // The system checks run here, off the main thread.
    SerialQueue systemCheckQueue_{"com.kelvara.system-check"};
    std::unique_ptr<SystemCheckService> systemCheckService_;
    Published<std::optional<BannerCheckResult>> bannerCheck_{std::nullopt};
    ui::ReduceMotionSource reduceMotion_;
    std::unique_ptr<HighPowerAppService> highPowerAppService_;
    std::vector<Subscription> cancellables_;
    // None: the distant past.
    std::optional<MonoTime> lastOwnUIInteraction_;
    std::vector<std::string> launchSteps_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
