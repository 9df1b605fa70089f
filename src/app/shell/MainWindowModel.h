#pragma once
// The settings window's rules that do not depend on the toolkit: which page
// opens first, the window's look, where a hidden window comes back, and
// whether the window can be seen.
#include <memory>
#include <optional>

#include "app/model/AppearanceMode.h"
#include "app/shell/SidebarSection.h"
#include "app/ui/Appearance.h"
#include "app/ui/Rect.h"
#include "base/Published.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

class MainWindowModel {
public:
    static constexpr const char* kTitle = "Kelvara";
    static constexpr const char* kDebugSectionKey = "DEBUG_SECTION";
    static constexpr double kContentWidth = 1000;
    static constexpr double kContentHeight = 680;
    static constexpr double kMinimumWidth = 920;
    static constexpr double kMinimumHeight = 640;
    static constexpr double kSidebarMinWidth = 180;
    static constexpr double kSidebarIdealWidth = 200;
    static constexpr double kSidebarMaxWidth = 250;
    static constexpr double kPageMinWidth = 400;

    // The page named by the debugging key, else the dashboard. defaults may
    // be null.
    static SidebarSection startSection(const platform::UserDefaults* defaults);
    // None: follow the system.
    static std::optional<ui::Appearance> appearanceFor(AppearanceMode mode);
    // A visible window, or one with no screen to fit into, stays where it
    // is; a hidden one is shrunk to the screen's visible frame and pushed
    // inside from whichever edge it crosses. y-up.
    static ui::Rect clampToSafeAreaIfHidden(bool visible, const ui::Rect& frame,
                                            const std::optional<ui::Rect>& visibleFrame);

    // True while the window is at least partly on screen.
    Published<bool> dashboardVisible{false};
    // Shown, hidden, closed, minimised or restored: whatever the toolkit
    // last said about the window being seen.
    void windowVisibilityChanged(bool visible);
};

}  // namespace kelvara::app
