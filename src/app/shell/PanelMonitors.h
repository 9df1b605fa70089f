#pragma once
// The watchers that let the panel close itself like a transient popover:
// events inside the application, clicks in other applications, menus that
// start tracking and the activation of another application.
#include <functional>

#include "app/shell/PanelEvent.h"

namespace kelvara::app {

struct PanelMonitorHandlers {
    std::function<EventDisposition(const PanelEvent&)> localEvent;
    std::function<void()> outsideClick;
    std::function<void()> menuDidBeginTracking;
    // pid: the process that became active.
    std::function<void(long pid)> applicationActivated;
};

class PanelMonitors {
public:
    virtual ~PanelMonitors() = default;
    virtual void install(PanelMonitorHandlers handlers) = 0;
    virtual void remove() = 0;
};

}  // namespace kelvara::app
