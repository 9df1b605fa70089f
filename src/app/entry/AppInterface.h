#pragma once
// The windows the application delegate builds and asks about. The Qt
// interface implements it; the console build and the tests go without or
// with a recorder.
namespace kelvara::app {

class AppDelegate;
class DesktopPowerGraphController;
class FlipDockController;
class OnboardingWindowController;

class AppInterface {
public:
    virtual ~AppInterface() = default;

    // The status item and its panel.
    virtual void buildStatusItem(AppDelegate& delegate) = 0;
    // The settings window, built hidden.
    virtual void buildSettingsWindow(AppDelegate& delegate) = 0;
    // Clamp the hidden window onto its screen, show it, make it key, and
    // bring the application to the front.
    virtual void bringSettingsWindowForward() = 0;
    virtual bool isSettingsWindowVisible() const = 0;
    virtual bool isPanelVisible() const = 0;
    // The Dock-icon policy: true, a regular application with a Dock icon;
    // false, an accessory without one.
    virtual void setActivationPolicy(bool regular) { (void)regular; }

    // The onboarding window, the flip dock and the desktop power graph,
    // owned by the interface; null where it has none.
    virtual OnboardingWindowController* buildOnboardingWindow(AppDelegate&) { return nullptr; }
    virtual FlipDockController* buildFlipDock(AppDelegate&) { return nullptr; }
    virtual DesktopPowerGraphController* buildDesktopPowerGraph(AppDelegate&) { return nullptr; }
};

}  // namespace kelvara::app
