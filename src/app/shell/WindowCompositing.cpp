/*
 * Tells whether translucent windows can be blended. On X11 it asks the server whether a
 * compositing manager holds the screen-0 selection; on other platforms the Qt platform name alone
 * decides.
 */
#include "app/shell/WindowCompositing.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace kelvara::app {

namespace {

// An X11 compositing manager owns the selection _NET_WM_CM_S<screen>.
bool x11CompositorRunning() {
    // Without an application object, or off X11, there is no connection and the answer is false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const std::string name = "_NET_WM_CM_S0";
    // Each xcb reply is malloc'd, hence std::free. Because only_if_exists is 1, an atom no client
    // has created comes back as none, which means no manager; a failed request gives a null reply
    // and false.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.c_str()), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

bool WindowCompositing::available() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return x11CompositorRunning();
    // Wayland, macOS and Windows always composite; the offscreen platform
    // keeps every window's own pixels, transparency included.
    return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("cocoa") ||
           platform == QLatin1String("windows") || platform == QLatin1String("offscreen");
}

}  // namespace kelvara::app
