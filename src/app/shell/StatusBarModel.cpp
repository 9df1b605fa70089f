/*
 * Drives the status item and its drop-down panel from the published battery status, charge mode
 * and settings. Each subscription goes through bind, which re-posts the value to the main executor
 * and drops it if the model is gone by then. Most subscriptions lead to a throttled redraw, which
 * takes the icon from the cache or renders it through the hooks. Clicks route through
 * togglePopover to present, close or the right-click behavior, and the panel's delegate reports
 * show and close back to the model. Content size is measured from the host and applied only when
 * acceptable and changed, and the panel window is moved below the menu bar when it would cover the
 * camera housing.
 */
#include "app/shell/StatusBarModel.h"

#include <algorithm>
#include <cmath>

#include "app/shell/StatusItemTitle.h"

namespace kelvara::app {

// Relays the panel's show and close notifications to the owning model; it is held through
// shared_ptr and handed to the panel as its delegate.
class StatusBarModel::Delegate final : public PopoverDelegate {
public:
    explicit Delegate(StatusBarModel& owner) : owner_(owner) {}
    void popoverDidShow(const PopoverNotification&) override { owner_.popoverDidShow(); }
    void popoverDidClose(const PopoverNotification&) override { owner_.popoverDidClose(); }

private:
    StatusBarModel& owner_;
};

namespace {

// Calls a hook only when it is set, so an empty std::function member acts as a no-op instead of
// throwing bad_function_call.
template <class F, class... Args>
void call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}

// Strict overlap: rectangles that only share an edge do not intersect.
bool intersects(const ui::Rect& a, const ui::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

// The views' window and monitors are dereferenced to build panel_, so they must be non-null.
// Bindings come last, so the first draw happens synchronously before any delivered value triggers
// a throttled one.
StatusBarModel::StatusBarModel(Executor& main, Published<BatteryStatus>& status, Published<ChargeMode>& chargeMode,
                               SettingsManager& settings, StatusBarViews views, StatusBarHooks hooks,
                               StatusBarDebugSwitches debug)
    : main_(main),
      status_(status),
      chargeMode_(chargeMode),
      settings_(settings),
      views_(views),
      hooks_(std::move(hooks)),
      debug_(std::move(debug)),
      panel_(main, *views.window, *views.monitors),
      delegate_(std::make_shared<Delegate>(*this)) {
    if (views_.button) views_.button->setItemVisible(!settings_.hideMenubarIcon());
    setupPopover();
    updateStatusItem();
    setupBindings();
}

// Releases the subscriptions and the cached pictures in the destructor body, before any member is
// destroyed; tasks already posted to main are skipped through the lifetime_ weak handle.
StatusBarModel::~StatusBarModel() {
    cancellables_.clear();
    iconCache_.clear();
}

template <class T, class Fn>
void StatusBarModel::bind(Published<T>& property, Fn action) {
    // The callback only posts, and the value is copied into the posted task. The weak lifetime
    // handle turns a delivery that runs after the model is destroyed into a no-op.
    cancellables_.push_back(property.subscribe([this, alive = lifetime_.weak(), action](const T& value) {
        main_.post([this, alive, action, value] {
            if (!alive.expired()) action(*this, value);
        });
    }));
}

void StatusBarModel::setupPopover() {
    panel_.behavior = PopoverBehavior::transient;
    bind(settings_.popoverAnimationEnabled, [](StatusBarModel& self, bool on) { self.panel_.animates = on; });
    panel_.setContentSize(kInitialContentSize);
    panel_.delegate = delegate_;
    // Lays out the host before measuring, so the first fit is taken from the content rather than
    // from the initial size alone.
    if (views_.host) views_.host->layoutIfNeeded();
    syncPopoverContentSize();

    // Only with a debug auto-open behavior: that behavior replaces transient, and the panel
    // toggles itself open after kOpenDelay seconds unless the model is gone.
    const auto behavior = debug_.autoOpenBehavior();
    if (!behavior) return;
    panel_.behavior = *behavior;
    main_.postAfter(seconds(StatusBarDebugSwitches::kOpenDelay),
                    weakCapture(this, lifetime_, [](StatusBarModel& self) { self.togglePopover(); }));
}

void StatusBarModel::setupBindings() {
    auto redraw = [](StatusBarModel& self, const auto&) { self.throttledUpdateStatusItem(); };
    // Empties the icon cache before redrawing, so pictures drawn under the previous
    // percentage-in-icon or low-power-color setting are rendered anew.
    auto redrawAfresh = [](StatusBarModel& self, bool) {
        self.iconCache_.clear();
        self.throttledUpdateStatusItem();
    };
    bind(status_, redraw);
    bind(chargeMode_, redraw);
    bind(settings_.showPercentageInIcon, redrawAfresh);
    // A change in the check's result can change the content's height, so the host is laid out and
    // the panel resized on main. The nested weak captures guard both the callback and the posted
    // task.
    if (hooks_.observeSystemCheck) {
        cancellables_.push_back(hooks_.observeSystemCheck(weakCapture(this, lifetime_, [](StatusBarModel& self) {
            self.main_.post(weakCapture(&self, self.lifetime_, [](StatusBarModel& model) {
                if (model.views_.host) model.views_.host->layoutIfNeeded();
                model.syncPopoverContentSize();
            }));
        })));
    }
    bind(settings_.lowPowerColorEnabled, redrawAfresh);
    // The dock-icon setting maps directly to the activation policy: true asks for a regular
    // application.
    bind(settings_.showDockIcon, [](StatusBarModel& self, bool on) { call(self.hooks_.setActivationPolicy, on); });
    bind(settings_.menubarItemOrder, redraw);
    bind(settings_.hideMenubarIcon, [](StatusBarModel& self, bool hidden) {
        if (self.views_.button) self.views_.button->setItemVisible(!hidden);
    });
}

// Redraws at most once per kThrottleInterval. The first change ever, or a change a full interval
// after the last redraw, draws at once. A sooner change schedules one redraw for the rest of the
// interval, and later changes fold into it. Example: after a redraw at 10.0 s, a change at 10.3 s
// posts a redraw 0.7 s later; a change at 10.6 s finds pendingUpdate_ set and returns.
void StatusBarModel::throttledUpdateStatusItem() {
    const MonoTime now = main_.now();
    const double elapsed =
        lastUpdateTime_ ? std::chrono::duration<double>(now - *lastUpdateTime_).count() : kThrottleInterval;
    if (elapsed >= kThrottleInterval) {
        lastUpdateTime_ = now;
        pendingUpdate_ = false;
        updateStatusItem();
        return;
    }
    if (pendingUpdate_) return;
    pendingUpdate_ = true;
    main_.postAfter(seconds(kThrottleInterval - elapsed), weakCapture(this, lifetime_, [](StatusBarModel& self) {
                        // An immediate redraw in between clears pendingUpdate_, which makes this
                        // delayed one a no-op.
                        if (!self.pendingUpdate_) return;
                        self.lastUpdateTime_ = self.main_.now();
                        self.pendingUpdate_ = false;
                        self.updateStatusItem();
                    }));
}

// Counts each redraw that reaches a button. The icon state's cacheKey selects a cached picture. A
// miss renders through renderIcon and caches the result; with no renderIcon the image stays null.
void StatusBarModel::updateStatusItem() {
    StatusItemButton* button = views_.button;
    if (!button) return;
    ++redrawCount_;
    const BatteryStatus& status = status_();
    const auto icon = StatusItemIconState::make(status, chargeMode_(), settings_.lowPowerColorEnabled(),
                                                settings_.showPercentageInIcon());
    StatusItemImagePtr image = iconCache_.find(icon.cacheKey);
    if (!image && hooks_.renderIcon) {
        image = hooks_.renderIcon(icon.percentage, icon.flags);
        iconCache_.insert(icon.cacheKey, image);
    }

    std::string title = StatusItemTitle::make(status, settings_);
    // Skips setting an empty title over an empty one; any other title is set, even when unchanged.
    if (!(button->title().empty() && title.empty())) button->setTitle(title);
    title_ = std::move(title);
    // Pictures compare by pointer identity, so a cache hit leaves the button's image untouched.
    if (button->image() != image) button->setImage(image);
}

// No screen gives a fixed 852; otherwise the result is the visible height less 48, floored at 320.
// Example: 700 gives 652, and 300 gives 320.
double StatusBarModel::maximumContentHeight(std::optional<double> visibleHeight) {
    if (!visibleHeight) return 852;
    return std::max(*visibleHeight - 48, 320.0);
}

// Rejects a missing fit, a side outside its bounds, or a size within kSizeTolerance of current on
// both sides. Example: with current 402×309, a fit of 402×309.4 gives none, 402×500 is returned,
// and 150×500 gives none as too narrow.
std::optional<ui::Size> StatusBarModel::acceptedContentSize(std::optional<ui::Size> fit, ui::Size current) {
    if (!fit) return std::nullopt;
    const bool widthOk = fit->width >= kMinimumWidth && fit->width <= kMaximumWidth;
    const bool heightOk = fit->height >= kMinimumHeight && fit->height <= kMaximumHeight;
    if (!widthOk || !heightOk) return std::nullopt;
    const bool differs = std::fabs(fit->width - current.width) > kSizeTolerance ||
                         std::fabs(fit->height - current.height) > kSizeTolerance;
    if (!differs) return std::nullopt;
    return fit;
}

void StatusBarModel::syncPopoverContentSize() {
    if (!views_.host) return;
    if (auto size = acceptedContentSize(views_.host->fittingSize(kFittingProposal), panel_.contentSize())) {
        panel_.setContentSize(*size);
    }
}

// Without a button, clicks do nothing. A right click follows the right-click preference; a left
// click flips the panel according to its window's visibility.
void StatusBarModel::togglePopover(StatusItemClick click) {
    if (!views_.button) return;
    if (click == StatusItemClick::right) {
        handleRightClick();
        return;
    }
    if (panel_.window().isVisible()) {
        closePopover();
    } else {
        presentPopover();
    }
}

void StatusBarModel::handleRightClick() {
    switch (settings_.rightClickBehavior()) {
        case RightClickBehavior::openMenu:
            // Opening the menu takes the left-click path, so the panel toggles as it would on a
            // left click.
            togglePopover(StatusItemClick::left);
            break;
        case RightClickBehavior::quickToggle:
            // Quick toggle flips charging: from limited mode it enables charging, and from any
            // other mode it disables it.
            if (chargeMode_() == ChargeMode::limited) {
                call(hooks_.enableCharging);
            } else {
                call(hooks_.disableCharging);
            }
            break;
        case RightClickBehavior::showApp:
            // Activates the application before bringing the settings window forward.
            call(hooks_.activateApplication);
            call(hooks_.openSettings);
            break;
    }
}

// Telemetry hears of the transition and the open panel before the panel shows. Content is sized
// and laid out before show, so the panel opens at its measured size. The host becomes key after
// show. The notch is checked here, and again when the panel reports it was shown.
void StatusBarModel::presentPopover() {
    if (panel_.window().isVisible() || !views_.button) return;
    call(hooks_.beginPresentationTransition);
    call(hooks_.setPanelOpen, true);
    call(hooks_.startEnergyMonitoring);
    syncPopoverContentSize();
    if (views_.host) views_.host->layoutIfNeeded();
    panel_.show(views_.button->anchor());
    if (views_.host) views_.host->makeKeyWindow();
    call(onUserInteraction);
    avoidNotchIfNeeded();
}

// Only starts the close: panel-closed telemetry and the energy-monitoring stop come from
// popoverDidClose, when the panel reports the close.
void StatusBarModel::closePopover() {
    call(hooks_.beginPresentationTransition);
    panel_.performClose();
    call(onUserInteraction);
}

// Ends the transition begun on present or close and redraws at once, unthrottled. It runs the
// system check kSystemCheckDelay seconds later, which is skipped if the model is gone.
void StatusBarModel::popoverDidShow() {
    call(hooks_.endPresentationTransition);
    updateStatusItem();
    avoidNotchIfNeeded();
    main_.postAfter(seconds(kSystemCheckDelay),
                    weakCapture(this, lifetime_, [](StatusBarModel& self) { call(self.hooks_.performSystemCheck); }));
}

// Any close, not only closePopover, leaves widget edit mode and drops the dragged widget, so the
// next open starts out of edit mode.
void StatusBarModel::popoverDidClose() {
    call(hooks_.endPresentationTransition);
    call(hooks_.setPanelOpen, false);
    call(hooks_.stopEnergyMonitoring);
    settings_.popoverEditMode = false;
    settings_.draggingPopoverWidget = std::nullopt;
}

// A held press enters edit mode only over a widget card. While already editing, or with no
// widgetRegionContains hook, it does nothing.
void StatusBarModel::popoverPressFired(ui::Point location) {
    if (settings_.popoverEditMode()) return;
    if (hooks_.widgetRegionContains && hooks_.widgetRegionContains(location)) settings_.popoverEditMode = true;
}

void StatusBarModel::openSettingsFromPanel() {
    // Closes the panel first, so the settings window does not open behind it.
    closePopover();
    call(hooks_.openSettings);
}

void StatusBarModel::quitFromPanel() { call(hooks_.terminate); }

// Posted to main rather than run inline; skipped if the model is gone by then.
void StatusBarModel::contentSizeDidChange() {
    main_.post(weakCapture(this, lifetime_, [](StatusBarModel& self) { self.syncPopoverContentSize(); }));
}

// Finds the gap in the menu-bar strip between the top-left and top-right auxiliary areas. A window
// that reaches above the menu bar's bottom and overlaps the gap horizontally moves down until its
// top meets that bottom. Example: with a 1512×982 screen at 0,0, safe top 32, a left area ending
// at 660 and a right area starting at 852, a window spanning x 600 to 1000 with maxY 982 moves
// down by 32.
std::optional<ui::Rect> StatusBarModel::notchAvoidingFrame(const ui::Rect& window, const StatusBarScreen& screen) {
    const double top = screen.safeAreaTop;
    // No safe-area inset means no housing to avoid; the negated comparison also rejects NaN.
    if (!(top > 0)) return std::nullopt;
    const ui::Rect& s = screen.frame;
    const ui::Rect strip{s.minX(), s.maxY() - top, s.width, top};
    double gapLeft = s.minX();
    double gapRight = s.maxX();
    // An auxiliary area that is empty or lies outside the top strip leaves the gap at the screen's
    // edge.
    if (const auto& a = screen.auxiliaryTopLeft; a && a->width > 0 && intersects(*a, strip)) {
        gapLeft = std::max(gapLeft, a->maxX());
    }
    if (const auto& a = screen.auxiliaryTopRight; a && a->width > 0 && intersects(*a, strip)) {
        gapRight = std::min(gapRight, a->minX());
    }
    // Areas that meet or overlap leave no gap to avoid.
    if (!(gapRight > gapLeft)) return std::nullopt;
    const double menuBottom = s.maxY() - top;
    if (!(window.maxY() > menuBottom)) return std::nullopt;
    if (!(window.minX() < gapRight && window.maxX() > gapLeft)) return std::nullopt;
    ui::Rect moved = window;
    moved.y -= window.maxY() - menuBottom;
    // A window that would drop below the screen's bottom stays where it is.
    if (moved.minY() < s.minY()) return std::nullopt;
    return moved;
}

// Needs the panelScreen hook and a screen; the window moves only when notchAvoidingFrame returns a
// frame.
void StatusBarModel::avoidNotchIfNeeded() {
    if (!hooks_.panelScreen) return;
    const auto screen = hooks_.panelScreen();
    if (!screen) return;
    if (auto frame = notchAvoidingFrame(panel_.window().frame(), *screen)) panel_.window().setFrame(*frame);
}

}  // namespace kelvara::app
