#pragma once
// What the panel content is built over. The services live as long as the
// application; the optional inputs may be absent until their subsystems exist.
#include <functional>
#include <optional>

#include "app/model/PowerDisplayState.h"
#include "app/panel/BannerCheckResult.h"
#include "base/Executor.h"
#include "base/Published.h"

namespace kelvara::ui {
class ReduceMotionSource;
}

namespace kelvara::app {

class SettingsManager;
class BatteryService;
class ChargeService;
class XPCClient;
class PopoverWidgetRegionRegistry;
class HighPowerAppService;

struct MenuBarContentServices {
    // Required.
    Executor* main = nullptr;  // where install results are handed back
    SettingsManager* settings = nullptr;
    BatteryService* battery = nullptr;
    ChargeService* charge = nullptr;
    XPCClient* xpc = nullptr;

    // Optional: the applications drawing the most power; none: an empty list, still measuring.
    HighPowerAppService* highPowerAppService = nullptr;
    // Optional: the power figures for the power-flow card; none: the battery status.
    Published<PowerDisplayState>* powerDisplay = nullptr;
    // Optional: the reduce-motion setting for the power-flow diagram; none: motion on.
    ui::ReduceMotionSource* reduceMotion = nullptr;
    // Optional: the latest conflict check; none: no system-check banner.
    Published<std::optional<BannerCheckResult>>* systemCheck = nullptr;
    std::function<void()> openSystemBatterySettings;
    // Whether the engine's probe of the system's native limit succeeded; none: false.
    std::function<bool()> nativeControlReady;
    // Posts the helper-install notice; none: the application's notices.
    std::function<void()> helperInstallSuccess;

    // Optional: where the cards report their frames; none: the shared registry.
    PopoverWidgetRegionRegistry* regions = nullptr;

    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;  // for the host; no control calls it
    std::function<void()> onContentSizeChange;
    // The panel sits on the system's glass surface (macOS 26 and later): the
    // cards and the background take their glass variants.
    bool glassAvailable = false;
    // The tallest the content may be, given by the host.
    double maximumHeight = 1200;
};

}  // namespace kelvara::app
