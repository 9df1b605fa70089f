#include "app/shell/ScreenFrames.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/shell/MenuBarStrip.h"
#include "app/ui/QtGeometry.h"

namespace kelvara::app {

namespace {

ui::Rect visibleFrame(const QScreen* screen, const QScreen* primary, double primaryHeight) {
    QRect available = screen->availableGeometry();
    if (screen == primary) {
        available.setTop(std::max(available.top(), screen->geometry().top() + MenuBarStrip::kHeight));
    }
    return ui::fromQtScreen(available, primaryHeight);
}

}  // namespace

double ScreenFrames::primaryScreenHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

std::optional<ui::Rect> ScreenFrames::mainVisibleFrame() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    return visibleFrame(primary, primary, primaryScreenHeight());
}

std::vector<ui::Rect> ScreenFrames::allVisibleFrames() {
    std::vector<ui::Rect> frames;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        frames.push_back(visibleFrame(screen, primary, primaryScreenHeight()));
    }
    return frames;
}

}  // namespace kelvara::app
