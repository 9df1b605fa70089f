#pragma once
// Stands in for the system popover under the status item: a borderless,
// non-activating panel that opens below the status button, fades in and
// out, and closes on a click outside, on Escape, when another application
// becomes active and when a menu starts tracking. The rules live here; the
// window and the event watchers are given to it.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/PanelEvent.h"
#include "app/shell/PanelMonitors.h"
#include "app/shell/PanelWindow.h"
#include "app/ui/Rect.h"
#include "base/Executor.h"
#include "base/Lifetime.h"

namespace kelvara::app {

class MenuBarPanel;

struct PopoverNotification {
    static constexpr const char* kDidShow = "NSPopoverDidShowNotification";
    static constexpr const char* kDidClose = "NSPopoverDidCloseNotification";
    std::string name;
    const MenuBarPanel* object = nullptr;
};

// Both callbacks are optional: the defaults do nothing.
class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual void popoverDidShow(const PopoverNotification&) {}
    virtual void popoverDidClose(const PopoverNotification&) {}
};

enum class PopoverBehavior { transient, applicationDefined };

// The status button the panel opens under.
struct PanelAnchor {
    const void* window = nullptr;        // none: the view has no window
    ui::Rect rectOnScreen;               // y-up screen rectangle
    std::optional<ui::Rect> visibleFrame;  // of the anchor's screen, else the main screen
};

class MenuBarPanel {
public:
    static constexpr double kShowDuration = 0.16;
    static constexpr double kCloseDuration = 0.1;
    static constexpr double kScreenMargin = 4;
    static constexpr ui::Size kDefaultContentSize{402, 307};
    static constexpr ui::Rect kFallbackScreen{0, 0, 1440, 900};
    static constexpr double kCornerRadius = 28;

    MenuBarPanel(Executor& main, PanelWindow& window, PanelMonitors& monitors);
    ~MenuBarPanel();
    MenuBarPanel(const MenuBarPanel&) = delete;
    MenuBarPanel& operator=(const MenuBarPanel&) = delete;

    void show(const PanelAnchor& anchor);
    void performClose();

    ui::Size contentSize() const { return contentSize_; }
    // While shown, the top edge stays where it was.
    void setContentSize(ui::Size size);

    PopoverBehavior behavior = PopoverBehavior::transient;
    bool animates = true;
    std::weak_ptr<PopoverDelegate> delegate;

    PanelWindow& window() { return window_; }
    int generation() const { return generation_; }
    bool hasMonitors() const { return monitorsInstalled_; }

    // The panel's frame for an anchor: centred under it, 4 pt inside the
    // visible frame, the right-hand clamp winning on a narrow screen.
    static ui::Rect placement(const ui::Rect& anchor, const ui::Rect& visible, ui::Size content);

    // Whether content is wrapped in the glass surface, and whether the
    // window keeps its shadow.
    struct ContentChrome {
        bool glass = false;
        bool shadow = true;
    };
    static ContentChrome contentChrome(bool glassAvailable, bool hasContent);

    // The in-application monitor's decision for one event.
    EventDisposition handleLocalEvent(const PanelEvent& event);

private:
    void installMonitors();
    void removeMonitors();
    void notify(const char* name);

    Executor& main_;
    PanelWindow& window_;
    PanelMonitors& monitors_;
    bool monitorsInstalled_ = false;
    int generation_ = 0;
    const void* anchorWindow_ = nullptr;
    ui::Size contentSize_ = kDefaultContentSize;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
