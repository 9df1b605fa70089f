#include "app/entry/AppDelegate.h"

#include <chrono>
#include <future>

#include "app/charge/NotificationService.h"
#include "app/charge/ReferenceBehaviorService.h"
#include "app/charge/XPCHelperConnector.h"
#include "app/model/TypeCPortService.h"
#include "platform/DarwinNotifications.h"
#include "shared/HelperIdentity.h"

namespace kelvara::app {

namespace {
// How long quitting waits for the helper's last replies.
constexpr double kHandBackBound = 1.0;
}  // namespace

AppDelegate::AppDelegate(Executor& main, platform::Platform& platform, platform::CodeSigning& codeSigning,
                         platform::ApplicationEvents* applicationEvents, Options options)
    : main_(main),
      platform_(platform),
      codeSigning_(codeSigning),
      applicationEvents_(applicationEvents),
      options_(std::move(options)),
      interface_(options_.interface) {}

void AppDelegate::applicationDidFinishLaunching() {
    settings_ = options_.settings ? options_.settings : std::make_shared<SettingsManager>();
    SettingsManager::setAppInstance(settings_);
    step("SettingsManager");

    BatteryServiceHooks batteryHooks;
    // The application's one reader; a read still queued keeps it.
    batteryHooks.readInstantPower = [reader = std::make_shared<InstantPowerReader>(platform_.iokit(),
                                                                                   platform_.systemInfo())] {
        return reader->readTelemetry();
    };
    batteryHooks.readHelperInstantPower = [](shared::TelemetryReply reply) {
        if (auto client = XPCClient::shared()) return client->readInstantPowerTelemetry(std::move(reply));
        reply(0, 0, 0, 0, false);
    };
    batteryHooks.historyFile = options_.historyFile;
    batteryHooks.referenceBehavior = [] {
        auto behavior = ReferenceBehaviorService::shared();
        if (!behavior) return ReferenceBehaviorState{};
        return ReferenceBehaviorState{behavior->settings(), behavior->dashboardVisible};
    };
    // The reader keeps no state; the platform's IOKit outlives the service.
    batteryHooks.readPorts = [&iokit = platform_.iokit()] { return TypeCPortService(iokit).readPorts(); };
    batteryService_ =
        std::make_shared<BatteryService>(main_, platform_, applicationEvents_, settings_, std::move(batteryHooks));
    step("BatteryService");

    xpcClient_ = options_.xpcClient;
    if (!xpcClient_) {
        XPCClientDependencies link;
        link.connector = std::make_shared<XPCHelperConnector>(
            main_, codeSigning_, helperPeerRequirement(shared::kHelperIdentifier, shared::kTeamIdentifier));
        link.applicationEvents = applicationEvents_;
        link.helperBundleId = shared::kHelperIdentifier;
        link.installer = options_.helperInstaller;
        xpcClient_ = std::make_shared<XPCClient>(main_, std::move(link));
    }
    XPCClient::setShared(xpcClient_);
    step("XPCClient");

    gauging_ = std::make_unique<AppleBatteryGaugingMonitor>(main_, platform::DarwinNotifications::defaultCenter());

    ChargeServiceHooks hooks = std::move(options_.chargeHooks);
    if (!hooks.systemInfo) hooks.systemInfo = &platform_.systemInfo();
    if (!hooks.gauging) hooks.gauging = gauging_.get();
    if (!hooks.installer) {
        std::weak_ptr<XPCClient> weak = xpcClient_;
        hooks.installer = xpcClient_;
        hooks.isLibraryHelperDeployed = [weak] {
            auto xpc = weak.lock();
            return xpc && xpc->isLibraryHelperDeployed();
        };
        hooks.daemonStatusText = [weak] {
            auto xpc = weak.lock();
            return xpc ? xpc->daemonStatusText() : std::string();
        };
        hooks.openLoginItemsSettings = [weak] {
            if (auto xpc = weak.lock()) xpc->openLoginItemsSettings();
        };
        hooks.unregisterHelper = [weak](std::function<void(bool, std::string)> completion) {
            auto xpc = weak.lock();
            if (!xpc) return completion(false, "无法卸载 Helper");
            xpc->unregisterHelper(std::move(completion));
        };
    }
    // The engine connects to the helper as its last initialisation step.
    chargeService_ = std::make_unique<ChargeService>(main_, batteryService_, xpcClient_, std::move(hooks));
    step("ChargeService");

    chargeService_->highPowerTargetsProvider = [weak = std::weak_ptr<SettingsManager>(settings_),
                                                alive = lifetime_.weak()]() -> ChargeService::PowerTargets {
        auto settings = weak.lock();
        if (alive.expired() || !settings) return {false, false};
        switch (settings->highPowerModePolicy()) {
            case LowPowerModePolicy::alwaysOff: return {false, false};
            case LowPowerModePolicy::alwaysOn: return {true, true};
            case LowPowerModePolicy::batteryOnly: return {true, false};
            case LowPowerModePolicy::adapterOnly: return {false, true};
        }
        return {false, false};
    };

    // The onboarding and login-item steps come before this one once they
    // exist.
    sleepService_ = std::make_unique<SleepService>(main_, *chargeService_, batteryService_, xpcClient_,
                                                   platform::UserDefaults::standard(), platform_.systemEvents());
    step("SleepService");

    TaskSchedulerDependencies schedulerHooks = std::move(options_.schedulerHooks);
    schedulerHooks.chargeService = [engine = chargeService_.get(), alive = lifetime_.weak()]() -> ChargeService* {
        return alive.expired() ? nullptr : engine;
    };
    schedulerHooks.settings = settings_;
    taskScheduler_ = std::make_unique<TaskScheduler>(main_, std::move(schedulerHooks));
    step("TaskScheduler");

    systemCheckService_ = std::make_unique<SystemCheckService>(main_, systemCheckQueue_);
    step("SystemCheckService");
    // Installed after the first check has started; each check reads it on
    // the main thread.
    systemCheckService_->nativeLimitOwnershipProvider = [engine = chargeService_.get(), alive = lifetime_.weak()] {
        return !alive.expired() && engine->isNativeLimitActive();
    };
    cancellables_.push_back(systemCheckService_->checkResult.subscribe(
        weakCapture(this, lifetime_, [](AppDelegate& self, const std::optional<SystemCheckResult>& result) {
            if (!result) return;
            BannerCheckResult banner;
            for (const auto& item : result->items) {
                banner.items.push_back({item.title, item.status == SystemCheckStatus::enabled});
            }
            self.bannerCheck_ = banner;
        })));

    batteryService_->start();
    step("BatteryService.start");
    NotificationService::shared().requestAuthorizationIfNeeded();
    step("NotificationService.requestAuthorizationIfNeeded");
    if (auto behavior = ReferenceBehaviorService::shared()) {
        behavior->start(settings_, chargeService_.get());
        step("ReferenceBehaviorService.start");
    }
    gauging_->start();
    step("AppleBatteryGaugingMonitor.start");

    if (interface_) {
        interface_->buildStatusItem(*this);
        step("StatusBarController");
        interface_->buildSettingsWindow(*this);
        step("MainWindowController");
    }

    // Runs that arrive before this point would find no engine; from here on they do.
    if (options_.intents) {
        intentService_ = std::make_unique<AppIntentService>(main_, *options_.intents);
        if (intentService_->start()) step("AppIntentService");
    }

    if (settings_->showWindowOnLaunch()) {
        step("showWindowOnLaunch");
        bringSettingsWindowForward();
    }

    if (settings_->disableSystemOptimisedCharging()) {
        main_.postAfter(seconds(kOptimisedChargingDelay),
                        weakCapture(this, lifetime_, [](AppDelegate& self) { self.runOptimisedChargingStep(); }));
    }

    main_.postAfter(seconds(kOnboardingCheckDelay),
                    weakCapture(this, lifetime_, [](AppDelegate& self) { self.runOnboardingStep(); }));

    if (applicationEvents_) {
        cancellables_.push_back(applicationEvents_->observe(
            main_, weakCapture(this, lifetime_, [](AppDelegate& self, platform::ApplicationEvent event) {
                if (event == platform::ApplicationEvent::DidBecomeActive) self.handleDidBecomeActive();
            })));
    }
}

void AppDelegate::runOptimisedChargingStep() {
    // The preference is read again: switching it off meanwhile cancels this.
    if (!settings_->disableSystemOptimisedCharging()) return;
    step("disableSystemOptimisedCharging");
    chargeService_->refreshSmartChargingState();
    chargeService_->setSystemOptimisedChargingDisabled(true);
}

void AppDelegate::runOnboardingStep() {
    step("onboardingCheck");
    if (onboardingCompleted() && !settings_->autoLaunch()) {
        step("openSettingsAfterLaunch");
        stampAndBringSettingsWindowForward();
    }
}

bool AppDelegate::onboardingCompleted() const {
    // There is no onboarding walk in this build, so there is nothing left
    // to complete.
    return true;
}

void AppDelegate::bringSettingsWindowForward() {
    if (interface_) interface_->bringSettingsWindowForward();
}

void AppDelegate::stampAndBringSettingsWindowForward() {
    noteOwnInteraction();
    bringSettingsWindowForward();
}

void AppDelegate::openSettings() { stampAndBringSettingsWindowForward(); }

void AppDelegate::noteOwnInteraction() { lastOwnUIInteraction_ = main_.now(); }

void AppDelegate::handleDidBecomeActive() {
    if (!onboardingCompleted()) return;
    if (interface_ && interface_->isPanelVisible()) return;
    if (lastOwnUIInteraction_) {
        const double since = std::chrono::duration<double>(main_.now() - *lastOwnUIInteraction_).count();
        if (since <= kOwnInteractionWindow) return;
    }
    if (interface_ && interface_->isSettingsWindowVisible()) return;
    bringSettingsWindowForward();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) bringSettingsWindowForward();
    return true;
}

void AppDelegate::applicationWillTerminate() {
    if (intentService_) intentService_->withdraw();
    if (!chargeService_) return;
    // The last minute of samples is written while the helper answers, and
    // waited for only within the same bound: quitting takes no longer.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(seconds(kHandBackBound));
    std::future<void> historyWritten = batteryService_->saveHistoryNow();
    if (settings_->stopChargingOnAppQuit()) chargeService_->enableCharging();
    batteryService_->stop();
    auto handBack = chargeService_->cleanup();
    handBack->waitFor(seconds(kHandBackBound));
    historyWritten.wait_until(deadline);
}

}  // namespace kelvara::app
