#pragma once
// The flip dock's rules as numbers: where the pill sits, how far a drag may
// move it, what it shows for a level, and its open and close timelines.
// Frames are y-up screen rectangles in points.
#include <optional>
#include <string>

#include "app/ui/Rect.h"

namespace kelvara::app {

enum class FlipDockTint { green, red, orange };

struct FlipDockContent {
    std::string symbol;
    // None: the label's colour.
    std::optional<FlipDockTint> tint;
    std::string text;
    bool textHidden = false;
    bool operator==(const FlipDockContent&) const = default;
};

struct FlipDockModel {
    static constexpr double kWidth = 80;
    static constexpr double kHeight = 36;
    static constexpr double kBottomGap = 84;
    static constexpr double kEdgeReserve = 60;
    static constexpr ui::Rect kFallbackScreen{0, 0, 1440, 900};
    static constexpr double kOpenDuration = 0.4;
    static constexpr double kCloseDuration = 0.3;
    // The open curve overshoots and settles.
    static constexpr double kOpenCurve[4] = {0.34, 1.56, 0.64, 1.0};
    static constexpr double kLongPressDuration = 1.0;
    static constexpr const char* kStartingSymbol = "battery.75";

    // How far from the centre line the pill may go: never negative.
    static double offsetLimit(const ui::Rect& visible);
    // A stored offset as placed: finite and within the limit.
    static double clampedOffset(double offset, const ui::Rect& visible);
    // Centred on the visible frame plus the offset, 84 pt above its bottom.
    static ui::Rect panelFrame(const ui::Rect& visible, double offset);
    // The offset while dragging, from where the drag began.
    static double dragOffset(double startOffset, double translationX, const ui::Rect& visible);

    static FlipDockContent content(double percentage, bool isCharging, bool showsPercentage);
};

}  // namespace kelvara::app
