#pragma once
// What the status item asks of the services and the application around
// it. Every member may be empty: an empty action does nothing, an empty
// question answers no.
#include <functional>
#include <optional>

#include "app/shell/MenuBarIconModel.h"
#include "app/shell/StatusItemIcon.h"
#include "app/ui/Point.h"
#include "app/ui/Rect.h"
#include "base/Signal.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;

// The screen the panel is on, as far as the camera housing goes.
struct StatusBarScreen {
    ui::Rect frame;
    double safeAreaTop = 0;
    std::optional<ui::Rect> auxiliaryTopLeft;
    std::optional<ui::Rect> auxiliaryTopRight;
};

struct StatusBarHooks {
    // Telemetry.
    std::function<void()> beginPresentationTransition;
    std::function<void()> endPresentationTransition;
    std::function<void(bool open)> setPanelOpen;
    // Charge control.
    std::function<void()> enableCharging;
    std::function<void()> disableCharging;
    // Per-application energy sampling while the panel is open.
    std::function<void()> startEnergyMonitoring;
    std::function<void()> stopEnergyMonitoring;
    // The conflict check, and its result changing.
    std::function<void()> performSystemCheck;
    std::function<Subscription(std::function<void()>)> observeSystemCheck;
    // Whether a point of the hosted content (top-left origin) lies on a widget card.
    std::function<bool(ui::Point)> widgetRegionContains;
    // Brings the settings window forward.
    std::function<void()> openSettings;
    std::function<void()> activateApplication;
    std::function<void()> terminate;
    // true: a regular application with a dock icon; false: an accessory.
    std::function<void(bool regular)> setActivationPolicy;
    // Draws the battery picture.
    std::function<StatusItemImagePtr(double percentage, const MenuBarIconFlags& flags)> renderIcon;
    // The screen of the panel's window, else the main screen.
    std::function<std::optional<StatusBarScreen>()> panelScreen;

    // The telemetry and charge-control members, over the services.
    static StatusBarHooks over(BatteryService& battery, ChargeService& charge);
};

}  // namespace kelvara::app
