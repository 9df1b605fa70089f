/*
 * Keeps windows in or out of the X11 task bar according to a regular-or-accessory policy. An
 * application-wide event filter catches each top-level window as it is shown and applies the
 * policy, then applies it again on the next event-loop turn. setRegular reapplies the policy to
 * every visible top-level window. Each application records the decision in a Qt property, which
 * skipsTaskbar reads back. On the xcb platform it also writes the decision into the window's
 * _NET_WM_STATE and asks the root window by client message; elsewhere only the property is set.
 */
#include "app/shell/TaskbarPresence.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kelvara::app {

namespace {

constexpr const char* kSkipProperty = "kelvaraSkipsTaskbar";

// Interns synchronously without only-if-exists, so a missing name is created; a failed reply gives
// XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window manager's state of an X11 window: written into the window's
// own property while it is not managed yet (the toolkit keeps what it finds
// there when it maps the window), and asked of the window manager once it is.
void tellWindowManager(QWidget* window, bool skip) {
    // Acts only on the xcb platform, and only for a widget that already has a native window
    // handle.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Interned once per process, on the first connection seen, and reused afterwards.
    static const xcb_atom_t state = intern(c, "_NET_WM_STATE");
    static const xcb_atom_t skipTaskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;

    std::vector<xcb_atom_t> atoms;
    // Reads up to 1024 32-bit units of the current state, so the other state atoms survive the
    // rewrite; a missing or ill-typed reply starts from an empty list.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> current(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr), &std::free);
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(data, data + xcb_get_property_value_length(current.get()) / sizeof(xcb_atom_t));
    }
    // Removing the atom before re-adding it keeps it in the list at most once.
    atoms.erase(std::remove(atoms.begin(), atoms.end(), skipTaskbar), atoms.end());
    if (skip) atoms.push_back(skipTaskbar);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = skip ? 1 : 0;  // add or remove
    message.data.data32[1] = skipTaskbar;
    message.data.data32[3] = 1;  // from an application
    // Sent to the first screen's root with the substructure masks, as the window-manager state
    // protocol expects for change requests.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

}  // namespace

TaskbarPresence::TaskbarPresence(std::function<bool(const QWidget*)> isOrdinary, QObject* parent)
    : QObject(parent), isOrdinary_(std::move(isOrdinary)) {
    qApp->installEventFilter(this);
}

TaskbarPresence::~TaskbarPresence() { qApp->removeEventFilter(this); }

void TaskbarPresence::setRegular(bool regular) {
    regular_ = regular;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) apply(window);
    }
}

bool TaskbarPresence::skipsTaskbar(const QWidget* window) { return window->property(kSkipProperty).toBool(); }

void TaskbarPresence::apply(QWidget* window) {
    // The window skips the task bar unless the policy is regular and isOrdinary accepts it; an
    // empty isOrdinary hides every window.
    const bool skip = !(regular_ && isOrdinary_ && isOrdinary_(window));
    window->setProperty(kSkipProperty, skip);
    tellWindowManager(window, skip);
}

bool TaskbarPresence::eventFilter(QObject* watched, QEvent* event) {
    // Every path returns false, so the show event always goes on to its window.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    // Menus and tips never have an entry of their own.
    if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    apply(window);
    // Once mapped, the window manager is asked again in case the state
    // written before was not kept.
    QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(window)] {
        // The QPointer covers a window deleted before the deferred call; a window hidden by then
        // is left alone.
        if (w && w->isVisible()) apply(w);
    });
    return false;
}

}  // namespace kelvara::app
