/*
 * Drives a popover-like panel through the window and event monitors it is handed. show places the
 * panel and fades it in, installs the monitors and reports did-show after the fade. performClose
 * removes the monitors, fades the panel out, then orders the window out and reports did-close.
 * Each show and each close bumps a generation counter, so a delayed step from an earlier call does
 * nothing once a newer call has run. Monitor handlers and delayed steps are bound through
 * lifetime_, and the destructor removes any installed monitors.
 */
#include "app/shell/MenuBarPanel.h"

#include <unistd.h>

#include <algorithm>

namespace kelvara::app {

MenuBarPanel::MenuBarPanel(Executor& main, PanelWindow& window, PanelMonitors& monitors)
    : main_(main), window_(window), monitors_(monitors) {
    // The window starts at the default content size, 402 × 307.
    window_.setContentSize(contentSize_);
}

// Removes any monitors still installed, so none outlive the panel.
MenuBarPanel::~MenuBarPanel() { removeMonitors(); }

ui::Rect MenuBarPanel::placement(const ui::Rect& a, const ui::Rect& v, ui::Size content) {
    // For example, in y-up, anchor midX 1200 and minY 875 under a visible frame reaching 1440 ×
    // 875 give x = 999, which stays below the limit 1440 − 402 − 4 = 1034, and y = min(871, 871) −
    // 307 = 564.
    double x = a.midX() - content.width * 0.5;
    x = std::max(x, v.minX() + kScreenMargin);
    // The right-hand clamp comes after the left, so it wins on a screen narrower than the content
    // plus both margins.
    x = std::min(x, v.maxX() - content.width - kScreenMargin);
    double y = std::min(a.minY() - kScreenMargin, v.maxY() - kScreenMargin) - content.height;
    // The bottom floor is applied last, so it overrides the anchor-based top.
    y = std::max(y, v.minY() + kScreenMargin);
    return {x, y, content.width, content.height};
}

MenuBarPanel::ContentChrome MenuBarPanel::contentChrome(bool glassAvailable, bool hasContent) {
    // Glass is used only when it is available and there is content to wrap; the shadow is kept
    // exactly when glass is not used.
    if (glassAvailable && hasContent) return {true, false};
    return {false, true};
}

void MenuBarPanel::show(const PanelAnchor& anchor) {
    // An anchor with no window gives nothing to open under.
    if (!anchor.window) return;
    anchorWindow_ = anchor.window;
    // The new generation cancels any pending close or show step.
    const int g = ++generation_;
    window_.setFrame(placement(anchor.rectOnScreen, anchor.visibleFrame.value_or(kFallbackScreen), contentSize_));
    // Starts transparent when animating, so the fade runs from 0; otherwise the panel appears at
    // once with a duration of 0.
    window_.setAlpha(animates ? 0 : 1);
    window_.makeKeyAndOrderFront();
    installMonitors();
    const double duration = animates ? kShowDuration : 0;
    window_.animateAlpha(1, duration);
    main_.postAfter(seconds(duration), weakCapture(this, lifetime_, [g](MenuBarPanel& self) {
                        // Reports only if no later show or close has run and the window is still
                        // visible.
                        if (self.generation_ == g && self.window_.isVisible()) self.notify(PopoverNotification::kDidShow);
                    }));
}

void MenuBarPanel::performClose() {
    // Closing an already hidden panel does nothing and sends no notification.
    if (!window_.isVisible()) return;
    const int g = ++generation_;
    // Monitors go first, so no event during the fade starts a second close.
    removeMonitors();
    const double duration = animates ? kCloseDuration : 0;
    window_.animateAlpha(0, duration);
    main_.postAfter(seconds(duration), weakCapture(this, lifetime_, [g](MenuBarPanel& self) {
                        if (self.generation_ != g) return;  // overtaken by a newer show
                        self.window_.orderOut();
                        self.notify(PopoverNotification::kDidClose);
                    }));
}

void MenuBarPanel::setContentSize(ui::Size size) {
    contentSize_ = size;
    const ui::Rect old = window_.frame();
    window_.setContentSize(size);
    // In y-up, keeping old.maxY pins the top edge, so taller content grows downward.
    if (window_.isVisible()) window_.setFrame({old.minX(), old.maxY() - size.height, size.width, size.height});
}

void MenuBarPanel::notify(const char* name) {
    // With no live delegate, nothing is sent.
    if (auto d = delegate.lock()) {
        const PopoverNotification n{name, this};
        // Any name other than did-show is delivered as did-close.
        if (n.name == PopoverNotification::kDidShow) {
            d->popoverDidShow(n);
        } else {
            d->popoverDidClose(n);
        }
    }
}

EventDisposition MenuBarPanel::handleLocalEvent(const PanelEvent& e) {
    // A click on the status button reaches its own toggle action.
    if (e.window == anchorWindow_) return EventDisposition::pass;
    const bool inPanel = e.window == window_.identity();
    const int level = e.windowLevel.value_or(0);
    // A key event bound for another window at or above the panel's level belongs to that window.
    if (e.isKey() && !inPanel && level >= window_.level()) return EventDisposition::pass;
    // Escape first ends an edit in progress; only the next one closes.
    if (e.isKey() && e.takenByFocus) return EventDisposition::pass;
    if (e.isKey() && e.keyCode == PanelEvent::kEscapeKeyCode) {
        performClose();
        // Escape is consumed after closing, so it goes no further.
        return EventDisposition::swallow;
    }
    // A mouse event in a lower-level window outside the panel closes it unless the behaviour is
    // application-defined; the event itself still passes on.
    if (!e.isKey() && !inPanel && level < window_.level() && behavior != PopoverBehavior::applicationDefined) {
        performClose();
    }
    return EventDisposition::pass;
}

void MenuBarPanel::installMonitors() {
    // Keeps exactly one set of monitors installed across repeated shows.
    removeMonitors();
    PanelMonitorHandlers h;
    h.localEvent = [alive = lifetime_.weak(), this](const PanelEvent& e) {
        // Checks the lifetime itself and passes every event once the panel is gone.
        return alive.expired() ? EventDisposition::pass : handleLocalEvent(e);
    };
    auto closeUnlessApplicationDefined = weakCapture(this, lifetime_, [](MenuBarPanel& self) {
        if (self.behavior != PopoverBehavior::applicationDefined) self.performClose();
    });
    h.outsideClick = closeUnlessApplicationDefined;
    h.menuDidBeginTracking = closeUnlessApplicationDefined;
    h.applicationActivated = weakCapture(this, lifetime_, [](MenuBarPanel& self, long pid) {
        if (self.behavior == PopoverBehavior::applicationDefined) return;
        // Activation of this same process leaves the panel open; activation of any other process
        // closes it.
        if (pid != static_cast<long>(::getpid())) self.performClose();
    });
    monitors_.install(std::move(h));
    monitorsInstalled_ = true;
}

void MenuBarPanel::removeMonitors() {
    // The flag keeps remove from being called twice in a row.
    if (!monitorsInstalled_) return;
    monitors_.remove();
    monitorsInstalled_ = false;
}

}  // namespace kelvara::app
