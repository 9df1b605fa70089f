/*
 * Reads Qt's screens and converts each usable area to y-up coordinates, flipped against the
 * primary screen's height so that every frame shares one origin.
 */
#include "app/shell/ScreenFrames.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/ui/QtGeometry.h"
#include "app/ui/UsableScreenArea.h"

namespace kelvara::app {

namespace {

ui::Rect visibleFrame(const QScreen* screen, double primaryHeight) {
    return ui::fromQtScreen(ui::usableScreenArea(*screen), primaryHeight);
}

}  // namespace

double ScreenFrames::primaryScreenHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the height is 0, which any conversion flipping against it then uses.
    return primary ? primary->geometry().height() : 0;
}

std::optional<ui::Rect> ScreenFrames::mainVisibleFrame() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return visibleFrame(primary, primaryScreenHeight());
}

std::vector<ui::Rect> ScreenFrames::allVisibleFrames() {
    std::vector<ui::Rect> frames;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Every screen, primary or not, is flipped against the primary's height.
        frames.push_back(visibleFrame(screen, primaryScreenHeight()));
    }
    return frames;
}

}  // namespace kelvara::app
