#pragma once
// The toolkit's application state passed on as the platform's activation
// events, as a Mac would report them. Two differences from what the toolkit
// says: the status item's strip, the panel and popup menus are
// non-activating (they take the keyboard without making the application
// active), so focus moving to one of them does not count as becoming
// active; and a process that starts with no window shown (a menu-bar
// application, or any run offscreen) is inactive from the start, which the
// toolkit never reports as a change while the services assume an active
// application until told otherwise.
#include <QMetaObject>

#include "platform/sim/InProcessApplicationEvents.h"

namespace kelvara::app {

class QtApplicationActivation {
public:
    // Needs the application object; events must outlive this.
    explicit QtApplicationActivation(platform::sim::InProcessApplicationEvents& events);
    ~QtApplicationActivation();
    QtApplicationActivation(const QtApplicationActivation&) = delete;
    QtApplicationActivation& operator=(const QtApplicationActivation&) = delete;

    // Passes on the state the application is in now, when it is not active.
    void reportStartingState();

private:
    void update();
    void tell(bool active);

    platform::sim::InProcessApplicationEvents& events_;
    // What the observers were last told; they start out assuming active.
    bool active_ = true;
    QMetaObject::Connection stateConnection_;
    QMetaObject::Connection focusConnection_;
};

}  // namespace kelvara::app
