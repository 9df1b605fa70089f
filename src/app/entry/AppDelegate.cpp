/*
 * Wires up and runs the application for its lifetime. applicationDidFinishLaunching builds the
 * services in dependency order: settings, battery, helper client, charge engine, sleep, scheduler,
 * updates, then system check. It then starts them, builds the interface when one is given, binds
 * settings to the flip dock, desktop graph and update checker, and schedules delayed steps.
 * Callbacks reach the delegate through weakCapture or lifetime_.weak(), so late ones do nothing or
 * return a fallback. applicationWillTerminate hands charging and clamshell sleep back within one
 * time bound.
 */
#include "app/entry/AppDelegate.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "app/charge/ClamshellHandBack.h"
#include "app/charge/LowPowerPolicyRequest.h"
#include "app/charge/NotificationService.h"
#include "app/charge/ReferenceBehaviorService.h"
#include "app/charge/UnfinishedHandBack.h"
#include "app/charge/XPCHelperConnector.h"
#include "app/energy/EnergyBreakdownReader.h"
#include "app/model/TypeCPortService.h"
#include "app/settings/PopoverSettingsModel.h"
#include "app/shell/DesktopPowerGraphController.h"
#include "app/shell/FlipDockController.h"
#include "app/shell/OnboardingWindowController.h"
#include "app/shell/UpdateFeedAddress.h"
#include "platform/DarwinNotifications.h"
#include "shared/HelperIdentity.h"

namespace kelvara::app {

AppDelegate::AppDelegate(Executor& main, platform::Platform& platform, platform::CodeSigning& codeSigning,
                         platform::ApplicationEvents* applicationEvents, Options options)
    : main_(main),
      platform_(platform),
      codeSigning_(codeSigning),
      applicationEvents_(applicationEvents),
      options_(std::move(options)),
      interface_(options_.interface) {}

void AppDelegate::applicationDidFinishLaunching() {
    // Injected settings are used as given; otherwise a new manager is made. Either way it becomes
    // the process-wide instance before any service is built.
    settings_ = options_.settings ? options_.settings : std::make_shared<SettingsManager>();
    SettingsManager::setAppInstance(settings_);
    step("SettingsManager");

    BatteryServiceHooks batteryHooks;
    // The application's one reader; a read still queued keeps it.
    batteryHooks.readInstantPower = [reader = std::make_shared<InstantPowerReader>(platform_.iokit(),
                                                                                   platform_.systemInfo())] {
        return reader->readTelemetry();
    };
    // Whenever no client is shared, the reply is made at once with zeros and false, so the caller
    // still gets an answer.
    batteryHooks.readHelperInstantPower = [](shared::TelemetryReply reply) {
        if (auto client = XPCClient::shared()) return client->readInstantPowerTelemetry(std::move(reply));
        reply(0, 0, 0, 0, false);
    };
    batteryHooks.historyFile = options_.historyFile;
    // With no reference-behaviour service, a default state is reported.
    batteryHooks.referenceBehavior = [] {
        auto behavior = ReferenceBehaviorService::shared();
        if (!behavior) return ReferenceBehaviorState{};
        return ReferenceBehaviorState{behavior->settings(), behavior->dashboardVisible};
    };
    // The reader keeps no state; the platform's IOKit outlives the service.
    batteryHooks.readPorts = [&iokit = platform_.iokit()] { return TypeCPortService(iokit).readPorts(); };
    // None installed (tests): no breakdown.
    batteryHooks.energy = EnergyBreakdownReader::shared();
    // Built here, but started only after everything else is wired, further down.
    batteryService_ =
        std::make_shared<BatteryService>(main_, platform_, applicationEvents_, settings_, std::move(batteryHooks));
    step("BatteryService");

    xpcClient_ = options_.xpcClient;
    // Without an injected client, one is built whose connector accepts only a peer matching the
    // helper identifier and team identifier.
    if (!xpcClient_) {
        XPCClientDependencies link;
        link.connector = std::make_shared<XPCHelperConnector>(
            main_, codeSigning_, helperPeerRequirement(shared::kHelperIdentifier, shared::kTeamIdentifier));
        link.applicationEvents = applicationEvents_;
        link.helperBundleId = shared::kHelperIdentifier;
        link.installer = options_.helperInstaller;
        xpcClient_ = std::make_shared<XPCClient>(main_, std::move(link));
    }
    // From here on, the helper instant-power hook above can reach this client.
    XPCClient::setShared(xpcClient_);
    step("XPCClient");

    // Created now so the charge hooks below can use it; it is started later with the other
    // services.
    gauging_ = std::make_unique<AppleBatteryGaugingMonitor>(main_, platform::DarwinNotifications::defaultCenter());

    // Only the hooks the options left unset are filled in.
    ChargeServiceHooks hooks = std::move(options_.chargeHooks);
    if (!hooks.systemInfo) hooks.systemInfo = &platform_.systemInfo();
    if (!hooks.gauging) hooks.gauging = gauging_.get();
    // With no installer given, the helper client serves as installer. The extra hooks hold it
    // weakly and each falls back once it is gone: not deployed, an empty status text, nothing
    // opened, or a failed completion with a message.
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

    // Reads the high-power mode policy at each call and maps it to battery and adapter switches.
    // Once the delegate or the settings are gone, both switches are off.
    chargeService_->highPowerTargetsProvider = [weak = std::weak_ptr<SettingsManager>(settings_),
                                                alive = lifetime_.weak()]() -> ChargeService::PowerTargets {
        auto settings = weak.lock();
        if (alive.expired() || !settings) return {false, false};
        const auto targets = LowPowerPolicyRequest::switches(settings->highPowerModePolicy());
        return {targets.battery, targets.adapter};
    };

    // As with settings, an injected onboarding manager is used instead of the shared one.
    onboardingManager_ = options_.onboarding ? options_.onboarding : OnboardingManager::shared();
    step("OnboardingManager");
    launchAtLoginService_ =
        std::make_unique<LaunchAtLoginService>(options_.launchAtLogin.value_or(LaunchAtLoginDependencies{}));
    step("LaunchAtLoginService");

    sleepService_ = std::make_unique<SleepService>(main_, *chargeService_, batteryService_, xpcClient_,
                                                   platform::UserDefaults::standard(), platform_.systemEvents());
    step("SleepService");

    TaskSchedulerDependencies schedulerHooks = std::move(options_.schedulerHooks);
    // The engine is handed out only while the delegate is alive; after that the scheduler gets
    // null.
    schedulerHooks.chargeService = [engine = chargeService_.get(), alive = lifetime_.weak()]() -> ChargeService* {
        return alive.expired() ? nullptr : engine;
    };
    schedulerHooks.settings = settings_;
    if (!schedulerHooks.systemEvents) schedulerHooks.systemEvents = &platform_.systemEvents();
    taskScheduler_ = std::make_unique<TaskScheduler>(main_, std::move(schedulerHooks));
    step("TaskScheduler");
    highPowerAppService_ = std::make_unique<HighPowerAppService>(main_, settings_);
    step("HighPowerAppService");

    {
        auto defaults = platform::UserDefaults::standard();
        // An explicit feed site from the options is used instead of the stored one. The extra
        // certificate authority is filled in only when the environment has none.
        const std::string site = options_.updateFeedSite.value_or(UpdateFeedAddress::configuredSite(defaults.get()));
        UpdateCheckerEnvironment environment = std::move(options_.updateEnvironment);
        if (!environment.extraCertificateAuthority) {
            environment.extraCertificateAuthority = UpdateFeedAddress::configuredCertificateAuthority();
        }
        updateChecker_ = std::make_unique<UpdateChecker>(main_, UpdateFeedAddress::feedURL(site),
                                                         settings_->automaticallyCheckForUpdates(),
                                                         static_cast<double>(settings_->updateCheckInterval()),
                                                         std::move(environment));
        step("UpdateChecker");
    }

    systemCheckService_ = std::make_unique<SystemCheckService>(main_, systemCheckQueue_);
    step("SystemCheckService");
    // Installed after the first check has started; each check reads it on
    // the main thread.
    systemCheckService_->nativeLimitOwnershipProvider = [engine = chargeService_.get(), alive = lifetime_.weak()] {
        return !alive.expired() && engine->isNativeLimitActive();
    };
    // Each result becomes the banner's list of titles, each with an enabled flag; a null result
    // keeps the previous banner.
    cancellables_.push_back(systemCheckService_->checkResult.subscribe(
        weakCapture(this, lifetime_, [](AppDelegate& self, const std::optional<SystemCheckResult>& result) {
            if (!result) return;
            BannerCheckResult banner;
            for (const auto& item : result->items) {
                banner.items.push_back({item.title, item.status == SystemCheckStatus::enabled});
            }
            self.bannerCheck_ = banner;
        })));

    // Services are started only after all of them exist and are wired to each other.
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

    // With no interface, no windows are built and the interface steps below are skipped.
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

    if (interface_) {
        onboardingWindowController_ = interface_->buildOnboardingWindow(*this);
        if (onboardingWindowController_) step("OnboardingWindowController");
    }

    if (settings_->showWindowOnLaunch()) {
        step("showWindowOnLaunch");
        bringSettingsWindowForward();
    }

    if (interface_) {
        flipDockController_ = interface_->buildFlipDock(*this);
        if (flipDockController_) step("FlipDockController");
        desktopPowerGraphController_ = interface_->buildDesktopPowerGraph(*this);
        if (desktopPowerGraphController_) {
            desktopPowerGraphController_->batteryService = batteryService_;
            // Closing the graph window switches its setting off.
            desktopPowerGraphController_->onClose = weakCapture(this, lifetime_, [](AppDelegate& self) {
                self.settings_->showDesktopPowerGraph = false;
            });
            step("DesktopPowerGraphController");
        }
        // Now that every window exists; later changes come through the
        // status item's subscription.
        interface_->setActivationPolicy(settings_->showDockIcon());
    }

    cancellables_.push_back(onboardingManager_->showOnboarding.subscribe(
        weakCapture(this, lifetime_, [](AppDelegate& self, bool show) { self.handleOnboardingVisibility(show); })));
    // Does nothing when no flip dock was built.
    setupFlipDockBindings();
    // The flip-dock section's preview button reaches the handler directly.
    FlipDockSectionModel::setTestAnimationHandler(
        weakCapture(this, lifetime_, [](AppDelegate& self) { self.handleTestFlipDockAnimation(); }));
    cancellables_.push_back(settings_->showDesktopPowerGraph.observeChanges(
        weakCapture(this, lifetime_, [](AppDelegate& self, bool show) {
            if (!self.desktopPowerGraphController_) return;
            if (show) {
                self.desktopPowerGraphController_->show();
            } else {
                self.desktopPowerGraphController_->hide();
            }
        })));
    // The graph's current setting is applied directly here; the observer above handles the
    // setting's changes.
    if (settings_->showDesktopPowerGraph() && desktopPowerGraphController_) desktopPowerGraphController_->show();

    // Scheduled only when the preference is on at launch, and run after kOptimisedChargingDelay
    // seconds.
    if (settings_->disableSystemOptimisedCharging()) {
        main_.postAfter(seconds(kOptimisedChargingDelay),
                        weakCapture(this, lifetime_, [](AppDelegate& self) { self.runOptimisedChargingStep(); }));
    }

    setupUpdateCheckerBindings();

    main_.postAfter(seconds(kOnboardingCheckDelay),
                    weakCapture(this, lifetime_, [](AppDelegate& self) { self.runOnboardingStep(); }));

    if (applicationEvents_) {
        cancellables_.push_back(applicationEvents_->observe(
            main_, weakCapture(this, lifetime_, [](AppDelegate& self, platform::ApplicationEvent event) {
                if (event == platform::ApplicationEvent::DidBecomeActive) self.handleDidBecomeActive();
            })));
    }

    // The update check waits kUpdateCheckDelay seconds and is dropped if the delegate is gone by
    // then.
    main_.postAfter(seconds(kUpdateCheckDelay),
                    weakCapture(this, lifetime_, [](AppDelegate& self) { self.runUpdateCheckStep(); }));
}

void AppDelegate::runUpdateCheckStep() {
    step("updateCheck");
    updateChecker_->checkForUpdatesIfNeeded(weakCapture(this, lifetime_, [](AppDelegate& self) {
        // An absent date leaves the stored one as it is.
        if (const auto& date = self.updateChecker_->lastCheckDate()) self.settings_->lastUpdateCheckDate = *date;
    }));
}

void AppDelegate::setupUpdateCheckerBindings() {
    // Keeps the checker's automatic flag and interval in step with the settings; the interval is
    // stored as an integer and passed on as a double.
    cancellables_.push_back(settings_->automaticallyCheckForUpdates.subscribe(
        weakCapture(this, lifetime_, [](AppDelegate& self, bool on) { self.updateChecker_->automaticallyChecksForUpdates = on; })));
    cancellables_.push_back(settings_->updateCheckInterval.subscribe(
        weakCapture(this, lifetime_, [](AppDelegate& self, std::int64_t interval) {
            self.updateChecker_->updateCheckInterval = static_cast<double>(interval);
        })));
}

void AppDelegate::handleOnboardingVisibility(bool show) {
    if (!onboardingWindowController_) return;
    if (show) {
        onboardingWindowController_->show();
        return;
    }
    // When hiding, settings open only if the onboarding window had been visible and onboarding is
    // complete, so hiding a window that was never shown opens nothing.
    const bool wasVisible = onboardingWindowController_->isWindowVisible();
    onboardingWindowController_->hide();
    if (!wasVisible) return;
    if (onboardingManager_->hasCompletedOnboarding()) {
        step("openSettingsAfterOnboarding");
        stampAndBringSettingsWindowForward();
    }
}

void AppDelegate::refreshFlipDockContent() {
    // Requires flipDockController_ to be set; every caller here is installed or scheduled only
    // after that was checked. The content is updated only when the dock has a content view.
    auto* dock = flipDockController_;
    if (dock->contentView()) dock->contentView()->updateBattery(dock->batteryPercentage, dock->isCharging, dock->showsPercentage);
}

void AppDelegate::setupFlipDockBindings() {
    if (!flipDockController_) return;
    cancellables_.push_back(settings_->flipDockEnabled.subscribe(weakCapture(this, lifetime_, [](AppDelegate& self, bool on) {
        self.flipDockController_->isEnabled = on;
        if (on) {
            self.flipDockController_->show();
        } else {
            self.flipDockController_->hide();
        }
    })));
    cancellables_.push_back(
        settings_->flipDockShowsPercentage.subscribe(weakCapture(this, lifetime_, [](AppDelegate& self, bool on) {
            self.flipDockController_->showsPercentage = on;
            self.refreshFlipDockContent();
        })));
    cancellables_.push_back(
        settings_->flipDockPositionOffset.subscribe(weakCapture(this, lifetime_, [](AppDelegate& self, double offset) {
            self.flipDockController_->positionOffset = offset;
            self.flipDockController_->updateWindowPosition();
        })));
    // Dragging the dock stores the new offset in settings.
    flipDockController_->onPositionChanged = weakCapture(this, lifetime_, [](AppDelegate& self, double offset) {
        self.settings_->flipDockPositionOffset = offset;
    });
    cancellables_.push_back(
        batteryService_->status.subscribe(weakCapture(this, lifetime_, [](AppDelegate& self, const BatteryStatus& status) {
            self.flipDockController_->batteryPercentage = status.percentage;
            self.flipDockController_->isCharging = status.isCharging;
            self.refreshFlipDockContent();
        })));
    // Shown at launch only when both the dock and its show-on-launch setting are on, after
    // kFlipDockLaunchDelay seconds.
    if (settings_->flipDockEnabled() && settings_->flipDockShowOnLaunch()) {
        main_.postAfter(seconds(kFlipDockLaunchDelay), weakCapture(this, lifetime_, [](AppDelegate& self) {
                            // Switched off since launch: it stays hidden.
                            if (!self.flipDockController_->isEnabled) return;
                            self.step("flipDockAtLaunch");
                            self.flipDockController_->show();
                        }));
    }
}

void AppDelegate::handleTestFlipDockAnimation() {
    auto* dock = flipDockController_;
    if (!dock) return;
    // An enabled dock is hidden, then reopened with the flip animation after
    // kTestAnimationReopenDelay seconds, with its panel rebuilt first if it has none. A disabled
    // dock is shown, then hidden again after kTestAnimationHideDelay seconds.
    if (dock->isEnabled) {
        dock->hide();
        main_.postAfter(seconds(kTestAnimationReopenDelay), weakCapture(this, lifetime_, [](AppDelegate& self) {
                            auto* dock = self.flipDockController_;
                            if (!dock->panel()) {
                                dock->setupPanel();
                                self.refreshFlipDockContent();
                            }
                            dock->animateFlipOpen();
                        }));
        return;
    }
    dock->show();
    main_.postAfter(seconds(kTestAnimationHideDelay), weakCapture(this, lifetime_, [](AppDelegate& self) {
                        // Switched on meanwhile: it stays.
                        if (!self.settings_->flipDockEnabled()) self.flipDockController_->hide();
                    }));
}

void AppDelegate::runOptimisedChargingStep() {
    // The preference is read again: switching it off meanwhile cancels this.
    if (!settings_->disableSystemOptimisedCharging()) return;
    step("disableSystemOptimisedCharging");
    // The current smart-charging state is refreshed before system optimised charging is turned
    // off.
    chargeService_->refreshSmartChargingState();
    chargeService_->setSystemOptimisedChargingDisabled(true);
}

void AppDelegate::runOnboardingStep() {
    step("onboardingCheck");
    onboardingManager_->checkAndShowIfNeeded();
    // After the onboarding check, settings open at once when onboarding is complete and the
    // autoLaunch setting is off.
    if (onboardingCompleted() && !settings_->autoLaunch()) {
        step("openSettingsAfterLaunch");
        stampAndBringSettingsWindowForward();
    }
}

bool AppDelegate::onboardingCompleted() const { return onboardingManager_->hasCompletedOnboarding(); }

bool AppDelegate::isOnboardingWindowVisible() const {
    return onboardingWindowController_ && onboardingWindowController_->isWindowVisible();
}

void AppDelegate::bringSettingsWindowForward() {
    if (interface_) interface_->bringSettingsWindowForward();
}

void AppDelegate::stampAndBringSettingsWindowForward() {
    noteOwnInteraction();
    bringSettingsWindowForward();
}

void AppDelegate::openSettings() { stampAndBringSettingsWindowForward(); }

// Stamps the main executor's time; handleDidBecomeActive ignores activations that follow such a
// stamp too closely.
void AppDelegate::noteOwnInteraction() { lastOwnUIInteraction_ = main_.now(); }

void AppDelegate::handleDidBecomeActive() {
    // Settings come forward on activation only when all of these hold: onboarding is complete and
    // not showing, and no panel is visible. There must also be no own interaction within
    // kOwnInteractionWindow seconds, and neither the settings nor the onboarding window may be
    // visible.
    if (!onboardingCompleted() || onboardingManager_->showOnboarding()) return;
    if (interface_ && interface_->isPanelVisible()) return;
    if (lastOwnUIInteraction_) {
        // The limit is inclusive: an activation exactly kOwnInteractionWindow seconds after the
        // stamp is still ignored.
        const double since = std::chrono::duration<double>(main_.now() - *lastOwnUIInteraction_).count();
        if (since <= kOwnInteractionWindow) return;
    }
    if (interface_ && interface_->isSettingsWindowVisible()) return;
    if (isOnboardingWindowVisible()) return;
    bringSettingsWindowForward();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    // Always reports the reopen as handled; settings come forward only when no window is visible.
    if (!hasVisibleWindows) bringSettingsWindowForward();
    return true;
}

void AppDelegate::applicationWillTerminate() {
    if (intentService_) intentService_->withdraw();
    // Quitting closes every window: that is not the user closing the graph.
    if (desktopPowerGraphController_) desktopPowerGraphController_->onClose = nullptr;
    // Without a charge engine, the rest is skipped, including the history save.
    if (!chargeService_) return;
    // The last minute of samples is written while the helper answers, and
    // waited for only within the same bound: quitting takes no longer.
    const auto bound = options_.quitHandBackBound;
    // The deadline is fixed before any step, so all the waits together take about one bound.
    // Example: a bound of 2 s with the hand-back answering after 1.5 s leaves up to 0.5 s for
    // clamshell sleep. The history write then waits only until that same deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(bound);
    std::future<void> historyWritten = batteryService_->saveHistoryNow();
    // When the stop-on-quit setting asks for it, charging is re-enabled before the battery service
    // stops.
    if (settings_->stopChargingOnAppQuit()) chargeService_->enableCharging();
    batteryService_->stop();
    auto lidClosedSleep = giveBackClamshellSleep(main_, xpcClient_);
    auto handBack = chargeService_->cleanup();
    handBack->waitFor(bound);
    const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    lidClosedSleep->waitFor(seconds(std::max(left, 0.0)));
    historyWritten.wait_until(deadline);
    // What the helper left unanswered stays as it is once this process ends.
    auto unfinished = handBack->unfinished();
    // Parts left unfinished by both hand-backs are reported together.
    for (auto part : lidClosedSleep->unfinished()) unfinished.push_back(part);
    reportUnfinishedHandBack(unfinished);
}

}  // namespace kelvara::app
