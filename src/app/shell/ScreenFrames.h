#pragma once
// The screens' usable areas in the views' y-up screen coordinates: each
// screen's available area, the primary one without the simulated menu bar
// across its top.
#include <optional>
#include <vector>

#include "app/ui/Rect.h"

namespace kelvara::app {

struct ScreenFrames {
    // The primary screen's; none without a screen.
    static std::optional<ui::Rect> mainVisibleFrame();
    static std::vector<ui::Rect> allVisibleFrames();
    static double primaryScreenHeight();
};

}  // namespace kelvara::app
