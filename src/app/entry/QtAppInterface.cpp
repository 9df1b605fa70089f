/*
 * Builds and owns the Qt side of the application: the status item with its panel content, and the
 * settings, onboarding, flip dock and desktop power graph controllers, each held in a unique_ptr
 * that stays null until its build method runs. The status bar gets its behaviour as hooks that
 * call back into this object or into the delegate's services, so the delegate passed to a build
 * must outlive what it builds. Every query checks its pointer first and answers false, empty or
 * nullopt for anything not yet built.
 */
#include "app/entry/QtAppInterface.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/charge/ReferenceBehaviorService.h"
#include "app/entry/AppDelegate.h"
#include "app/entry/SettingsWindowPages.h"
#include "app/panel/MenuBarContentView.h"
#include "app/shell/DesktopPowerGraphController.h"
#include "app/shell/FlipDockController.h"
#include "app/panel/PopoverWidgetRegionRegistry.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/NativeMenuGlassModel.h"
#include "app/shell/OnboardingWindowController.h"
#include "app/shell/StatusBarController.h"
#include "app/shell/TaskbarPresence.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

QtAppInterface::QtAppInterface(Executor& main, std::vector<std::string> arguments, std::function<void()> quit)
    : main_(main), arguments_(std::move(arguments)), quit_(std::move(quit)) {}

// Defined here, where the controller headers are included, because the header only
// forward-declares the types its unique_ptr members destroy.
QtAppInterface::~QtAppInterface() = default;

void QtAppInterface::buildStatusItem(AppDelegate& delegate) {
    // The taskbar presence is given isOrdinaryWindow as its test, so only the settings and
    // onboarding windows, once built, pass it.
    taskbar_ = std::make_unique<TaskbarPresence>([this](const QWidget* w) { return isOrdinaryWindow(w); });
    StatusBarOptions options;
    options.hooks.setActivationPolicy = [this](bool regular) { setActivationPolicy(regular); };
    options.hooks.activateApplication = [this] { activateApplication(); };
    options.hooks.panelScreen = [this] { return panelScreen(); };
    // Asked of the Mac once: its system does not change while we run.
    const bool glass =
        NativeMenuGlassModel::availableOn(delegate.platform().systemInfo().stringValue("kern.osproductversion"));
    options.glassAvailable = glass;
    options.hooks.openSettings = [&delegate] { delegate.openSettings(); };
    options.hooks.startEnergyMonitoring = [&delegate] { delegate.highPowerAppService().startMonitoring(); };
    options.hooks.stopEnergyMonitoring = [&delegate] { delegate.highPowerAppService().stopMonitoring(); };
    // Without a quit function the terminate hook keeps the default that StatusBarOptions gives it.
    if (quit_) options.hooks.terminate = quit_;
    options.debug = StatusBarDebugSwitches::fromProcess(arguments_);
    options.hooks.performSystemCheck = [&delegate] { delegate.systemCheckService().performCheck(); };
    options.hooks.observeSystemCheck = [&delegate](std::function<void()> changed) {
        // The system check's change payload is dropped; the panel's callback takes no arguments,
        // so each change simply triggers it.
        return delegate.bannerCheck().observeChanges([changed](const auto&) { changed(); });
    };
    options.hooks.widgetRegionContains = [](ui::Point p) { return PopoverWidgetRegionRegistry::shared().contains(p); };
    // The factory captures glass by value, so every panel content built later uses the value read
    // once above; each call returns a new MenuBarContentView wired to the context of the panel
    // that asked for it.
    options.contentFactory = [this, &delegate, glass](const StatusBarPanelContext& context) -> QWidget* {
        MenuBarContentServices services;
        services.glassAvailable = glass;
        services.main = &main_;
        services.settings = &delegate.settings();
        services.battery = &delegate.batteryService();
        services.powerDisplay = &delegate.batteryService().powerDisplay;
        services.charge = &delegate.chargeService();
        services.xpc = &delegate.xpcClient();
        services.reduceMotion = &delegate.reduceMotion();
        services.highPowerAppService = &delegate.highPowerAppService();
        services.systemCheck = &delegate.bannerCheck();
        services.openSystemBatterySettings = [&delegate] { delegate.systemCheckService().openSystemBatterySettings(); };
        services.nativeControlReady = [&delegate] { return delegate.chargeService().nativeControlReady(); };
        // The context's callbacks and maximum height are copied in so the content view reports
        // settings and quit presses and its size changes back to that panel.
        services.onOpenSettings = context.onOpenSettings;
        services.onQuit = context.onQuit;
        services.onContentSizeChange = context.onContentSizeChange;
        services.maximumHeight = context.maximumHeight;
        return new MenuBarContentView(std::move(services));
    };
    statusBar_ = std::make_unique<StatusBarController>(main_, delegate.batteryService(), delegate.chargeService(),
                                                       delegate.settings(), std::move(options));
    // Each interaction with the status bar is noted on the delegate as the user's own.
    statusBar_->setOnUserInteraction([&delegate] { delegate.noteOwnInteraction(); });
}

void QtAppInterface::buildSettingsWindow(AppDelegate& delegate) {
    MainWindowServices services{delegate.batteryService(), delegate.chargeService(), delegate.settings(),
                                delegate.taskScheduler()};
    services.launchAtLoginService = &delegate.launchAtLoginService();
    services.sleepService = &delegate.sleepService();
    services.updateChecker = &delegate.updateChecker();
    services.highPowerAppService = &delegate.highPowerAppService();
    // settingsWindowPages supplies the dashboard page followed by the settings pages.
    mainWindow_ = std::make_unique<MainWindowController>(main_, services, settingsWindowPages());
    // The histories read the window's visibility from the behaviour service.
    dashboardVisibility_ = mainWindow_->model().dashboardVisible.subscribe([](bool visible) {
        if (auto behavior = ReferenceBehaviorService::shared()) behavior->dashboardVisible = visible;
    });
}

void QtAppInterface::bringSettingsWindowForward() {
    if (mainWindow_) mainWindow_->showWindow();
}

bool QtAppInterface::isSettingsWindowVisible() const { return mainWindow_ && mainWindow_->isWindowVisible(); }

bool QtAppInterface::isPanelVisible() const { return statusBar_ && statusBar_->panelWindow().isVisible(); }

OnboardingWindowController* QtAppInterface::buildOnboardingWindow(AppDelegate& delegate) {
    // The login switch registers the item as the general page's does.
    onboardingWindow_ = std::make_unique<OnboardingWindowController>(
        main_, delegate.onboardingManager(), delegate.settings(), [&delegate](bool on) {
            if (on) {
                delegate.launchAtLoginService().enable();
            } else {
                delegate.launchAtLoginService().disable();
            }
        });
    // The controller stays owned here and the caller gets a borrowed pointer; building again
    // destroys the earlier controller, as also happens for the flip dock and power graph.
    return onboardingWindow_.get();
}

FlipDockController* QtAppInterface::buildFlipDock(AppDelegate&) {
    flipDock_ = std::make_unique<FlipDockController>(main_);
    return flipDock_.get();
}

DesktopPowerGraphController* QtAppInterface::buildDesktopPowerGraph(AppDelegate&) {
    desktopPowerGraph_ = std::make_unique<DesktopPowerGraphController>();
    return desktopPowerGraph_.get();
}

bool QtAppInterface::hasVisibleWindows() const {
    // Unlike isSettingsWindowVisible this also counts the onboarding window; the panel is not
    // counted.
    return isSettingsWindowVisible() || (onboardingWindow_ && onboardingWindow_->isWindowVisible());
}

void QtAppInterface::setActivationPolicy(bool regular) {
    // Before buildStatusItem runs there is no taskbar presence and the requested policy is
    // dropped.
    if (taskbar_) taskbar_->setRegular(regular);
}

bool QtAppInterface::isOrdinaryWindow(const QWidget* window) const {
    return (mainWindow_ && window == mainWindow_->window()) || (onboardingWindow_ && window == onboardingWindow_->window());
}

void QtAppInterface::activateApplication() {
    // Onboarding comes first and settings second, so when both are visible the settings window is
    // raised and activated last.
    for (QWidget* window : {onboardingWindow_ ? onboardingWindow_->window() : nullptr,
                            mainWindow_ ? static_cast<QWidget*>(mainWindow_->window()) : nullptr}) {
        if (!window || !window->isVisible()) continue;
        window->raise();
        window->activateWindow();
    }
}

std::optional<StatusBarScreen> QtAppInterface::panelScreen() const {
    if (!statusBar_) return std::nullopt;
    QScreen* screen = statusBar_->strip().screen();
    // A strip not yet on any screen falls back to the primary screen.
    if (!screen) screen = QGuiApplication::primaryScreen();
    QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen either, no screen can be reported and the hook answers nullopt.
    if (!screen || !primary) return std::nullopt;
    // No display of the simulated Mac reports a camera housing, so the safe
    // area has no top inset and the panel never needs moving.
    StatusBarScreen result;
    // Only the frame is filled in; the other members of StatusBarScreen keep their defaults.
    result.frame = ui::fromQtScreen(screen->geometry(), primary->geometry().height());
    return result;
}

std::string QtAppInterface::statusItemText() const { return statusBar_ ? statusBar_->statusItemText() : ""; }

}  // namespace kelvara::app
