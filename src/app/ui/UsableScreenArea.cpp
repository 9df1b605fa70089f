/*
 * Takes the screen's available area and, on the primary screen only, moves its top below the menu
 * bar height.
 */
#include "app/ui/UsableScreenArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace kelvara::ui {

QRect usableScreenArea(const QScreen& screen) {
    QRect available = screen.availableGeometry();
    if (&screen == QGuiApplication::primaryScreen()) {
        // max keeps a top that the system already placed lower.
        available.setTop(std::max(available.top(), screen.geometry().top() + kMenuBarHeight));
    }
    return available;
}

}  // namespace kelvara::ui
