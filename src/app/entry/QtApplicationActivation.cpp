#include "app/entry/QtApplicationActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace kelvara::app {

namespace {

// A window that makes its application active when it takes the keyboard:
// an ordinary window or a dialog that accepts focus.
bool activates(const QWindow* window) {
    if (!window || window->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) return false;
    return window->type() == Qt::Window || window->type() == Qt::Dialog;
}

}  // namespace

QtApplicationActivation::QtApplicationActivation(platform::sim::InProcessApplicationEvents& events)
    : events_(events) {
    stateConnection_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this] { update(); });
    focusConnection_ = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this] { update(); });
}

QtApplicationActivation::~QtApplicationActivation() {
    QObject::disconnect(stateConnection_);
    QObject::disconnect(focusConnection_);
}

void QtApplicationActivation::update() {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
        tell(false);
    } else if (activates(QGuiApplication::focusWindow())) {
        tell(true);
    }
    // Focus moving on to a non-activating window changes nothing.
}

void QtApplicationActivation::reportStartingState() {
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive &&
                        activates(QGuiApplication::focusWindow());
    if (!active) tell(false);
}

void QtApplicationActivation::tell(bool active) {
    if (active == active_) return;
    active_ = active;
    events_.post(active ? platform::ApplicationEvent::DidBecomeActive : platform::ApplicationEvent::WillResignActive);
}

}  // namespace kelvara::app
