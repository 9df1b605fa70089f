#pragma once
// The status item's rules: what the item shows and when it is redrawn,
// what a click does, and the drop-down panel behind it (opening, closing,
// sizing, widget edit mode, the debug auto-open). The button, the panel's
// window and the hosted content are given to it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/charge/ChargeMode.h"
#include "app/model/BatteryStatus.h"
#include "app/model/SettingsManager.h"
#include "app/shell/MenuBarPanel.h"
#include "app/shell/StatusBarContentHost.h"
#include "app/shell/StatusBarDebugSwitches.h"
#include "app/shell/StatusBarHooks.h"
#include "app/shell/StatusItemButton.h"
#include "app/shell/StatusItemIcon.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"

namespace kelvara::app {

enum class StatusItemClick { left, right };

// The views the rules drive. button and host may be null (no button: no
// redraws or toggles; no host: no content sizing).
struct StatusBarViews {
    StatusItemButton* button = nullptr;
    PanelWindow* window = nullptr;
    PanelMonitors* monitors = nullptr;
    StatusBarContentHost* host = nullptr;
};

class StatusBarModel {
public:
    static constexpr double kThrottleInterval = 1.0;
    static constexpr ui::Size kInitialContentSize{402, 309};
    static constexpr ui::Size kFittingProposal{402, 1200};
    static constexpr double kMinimumWidth = 200;
    static constexpr double kMaximumWidth = 800;
    static constexpr double kMinimumHeight = 80;
    static constexpr double kMaximumHeight = 1200;
    static constexpr double kSizeTolerance = 0.5;
    static constexpr double kSystemCheckDelay = 0.1;

    // Shows the item (unless hidden by preference), sets up the panel,
    // draws once and subscribes; the first deliveries follow on main.
    StatusBarModel(Executor& main, Published<BatteryStatus>& status, Published<ChargeMode>& chargeMode,
                   SettingsManager& settings, StatusBarViews views, StatusBarHooks hooks = {},
                   StatusBarDebugSwitches debug = {});
    ~StatusBarModel();
    StatusBarModel(const StatusBarModel&) = delete;
    StatusBarModel& operator=(const StatusBarModel&) = delete;

    // The button's action.
    void togglePopover(StatusItemClick click = StatusItemClick::left);
    void handleRightClick();
    void presentPopover();
    void closePopover();
    // A press held long enough over the hosted content (top-left origin).
    void popoverPressFired(ui::Point location);

    // The panel content's requests.
    void openSettingsFromPanel();
    void quitFromPanel();
    void contentSizeDidChange();

    // Called when the panel is opened or closed by the user.
    std::function<void()> onUserInteraction;

    // The text the item shows now.
    const std::string& title() const { return title_; }
    MenuBarPanel& panel() { return panel_; }
    const StatusItemIconCache& iconCache() const { return iconCache_; }
    bool isUpdatePending() const { return pendingUpdate_; }
    int redrawCount() const { return redrawCount_; }

    // The content's maximum height for the visible height of its screen
    // (none: no screen at all).
    static double maximumContentHeight(std::optional<double> visibleHeight);
    // The panel window's frame moved below the menu bar where it would
    // cover the camera housing; none: leave it where it is.
    static std::optional<ui::Rect> notchAvoidingFrame(const ui::Rect& window, const StatusBarScreen& screen);
    // The measured size if it is acceptable and differs from current.
    static std::optional<ui::Size> acceptedContentSize(std::optional<ui::Size> fit, ui::Size current);

private:
    class Delegate;

    void setupPopover();
    void setupBindings();
    void throttledUpdateStatusItem();
    void updateStatusItem();
    void syncPopoverContentSize();
    void avoidNotchIfNeeded();
    void popoverDidShow();
    void popoverDidClose();
    // Delivers each value on main, as a receive-on-main subscription would.
    template <class T, class Fn>
    void bind(Published<T>& property, Fn action);

    Executor& main_;
    Published<BatteryStatus>& status_;
    Published<ChargeMode>& chargeMode_;
    SettingsManager& settings_;
    StatusBarViews views_;
    StatusBarHooks hooks_;
    StatusBarDebugSwitches debug_;

    MenuBarPanel panel_;
    std::shared_ptr<Delegate> delegate_;
    StatusItemIconCache iconCache_;
    std::string title_;
    bool pendingUpdate_ = false;
    std::optional<MonoTime> lastUpdateTime_;  // none: never
    int redrawCount_ = 0;
    std::vector<Subscription> cancellables_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
