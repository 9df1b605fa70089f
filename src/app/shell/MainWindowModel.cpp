/*
 * Implements MainWindowModel's toolkit-free rules: the start page read from defaults, the mapping
 * from appearance mode to an optional scheme, and the clamp that brings a hidden window back
 * inside its screen. It also writes the visibility flag that the frame's watcher feeds.
 */
#include "app/shell/MainWindowModel.h"

#include <algorithm>

namespace kelvara::app {

SidebarSection MainWindowModel::startSection(const platform::UserDefaults* defaults) {
    // Each missing step falls back to the dashboard: no defaults, no stored object, a non-string
    // value or an unknown raw value.
    if (!defaults) return SidebarSection::dashboard;
    auto stored = defaults->object(kDebugSectionKey);
    if (!stored) return SidebarSection::dashboard;
    auto text = stored->asString();
    if (!text) return SidebarSection::dashboard;
    return sidebarSectionFromRawValue(*text).value_or(SidebarSection::dashboard);
}

std::optional<ui::Appearance> MainWindowModel::appearanceFor(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system: return std::nullopt;
        case AppearanceMode::light: return ui::Appearance::light;
        case AppearanceMode::dark: return ui::Appearance::dark;
    }
    // Reached only for a value outside the enum's three cases.
    return std::nullopt;
}

ui::Rect MainWindowModel::clampToSafeAreaIfHidden(bool visible, const ui::Rect& frame,
                                                  const std::optional<ui::Rect>& visibleFrame) {
    // Each axis takes the lower of the far-edge limit and the near edge, which is floored at the
    // visible minimum. For example, frame {900, 100, 400, 700} in visible {0, 0, 1000, 800} keeps
    // its size and moves to x = min(max(0, 600), 900) = 600, y = 100. A frame wider than the
    // screen is first shrunk to it.
    if (visible || !visibleFrame) return frame;
    const ui::Rect& v = *visibleFrame;
    const double w = std::min(frame.width, v.width);
    const double h = std::min(frame.height, v.height);
    const double x = std::min(std::max(v.minX(), v.maxX() - w), std::max(frame.minX(), v.minX()));
    const double y = std::min(std::max(v.minY(), v.maxY() - h), std::max(frame.minY(), v.minY()));
    return {x, y, w, h};
}

void MainWindowModel::windowVisibilityChanged(bool visible) {
    // Assigns only on a real change, so repeated reports of the same state write nothing.
    if (dashboardVisible() != visible) dashboardVisible = visible;
}

}  // namespace kelvara::app
