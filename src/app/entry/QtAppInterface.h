#pragma once
// The application's windows on Qt: the status item with the panel content,
// and the settings window.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/entry/AppInterface.h"
#include "app/shell/StatusBarHooks.h"
#include "base/Executor.h"
#include "base/Signal.h"

class QWidget;

namespace kelvara::app {

class MainWindowController;
class StatusBarController;
class TaskbarPresence;

class QtAppInterface final : public AppInterface {
public:
    // arguments: the process arguments (for the panel's debug switch);
    // quit: how the panel's quit button ends the application.
    QtAppInterface(Executor& main, std::vector<std::string> arguments, std::function<void()> quit);
    ~QtAppInterface() override;

    void buildStatusItem(AppDelegate& delegate) override;
    void buildSettingsWindow(AppDelegate& delegate) override;
    void bringSettingsWindowForward() override;
    bool isSettingsWindowVisible() const override;
    bool isPanelVisible() const override;
    void setActivationPolicy(bool regular) override;
    // The settings or the onboarding window is on screen.
    bool hasVisibleWindows() const;
    OnboardingWindowController* buildOnboardingWindow(AppDelegate& delegate) override;
    FlipDockController* buildFlipDock(AppDelegate& delegate) override;
    DesktopPowerGraphController* buildDesktopPowerGraph(AppDelegate& delegate) override;

    // The status item's title now; empty before it is built.
    std::string statusItemText() const;
    MainWindowController* mainWindowController() const { return mainWindow_.get(); }
    StatusBarController* statusBarController() const { return statusBar_.get(); }
    // Brings the application's visible ordinary windows to the front.
    void activateApplication();
    // The screen of the status item, as the panel's notch avoidance sees it.
    std::optional<StatusBarScreen> panelScreen() const;

private:
    // Settings and onboarding: the windows a regular application lists.
    bool isOrdinaryWindow(const QWidget* window) const;

    Executor& main_;
    std::vector<std::string> arguments_;
    std::function<void()> quit_;
    std::unique_ptr<StatusBarController> statusBar_;
    std::unique_ptr<MainWindowController> mainWindow_;
    std::unique_ptr<OnboardingWindowController> onboardingWindow_;
    std::unique_ptr<FlipDockController> flipDock_;
    std::unique_ptr<DesktopPowerGraphController> desktopPowerGraph_;
    std::unique_ptr<TaskbarPresence> taskbar_;
    Subscription dashboardVisibility_;
};

}  // namespace kelvara::app
