#include "app/shell/FlipDockModel.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"

namespace kelvara::app {

// Pure functions: where the pill sits on a visible frame, how far its horizontal offset may go,
// and which symbol, tint and text a battery level gets.
double FlipDockModel::offsetLimit(const ui::Rect& visible) {
    // Width 1440 gives 720 − 60 = 660. Any width below 120 gives 0, and a non-finite width gives
    // 0.
    const double limit = visible.width / 2 - kEdgeReserve;
    return std::isfinite(limit) ? std::max(0.0, limit) : 0.0;
}

double FlipDockModel::clampedOffset(double offset, const ui::Rect& visible) {
    // A non-finite offset puts the pill back at the centre.
    if (!std::isfinite(offset)) return 0;
    const double limit = offsetLimit(visible);
    return std::clamp(offset, -limit, limit);
}

ui::Rect FlipDockModel::panelFrame(const ui::Rect& visible, double offset) {
    // Frames are y-up, so adding 84 to minY places the pill above the frame's bottom.
    return {visible.midX() + clampedOffset(offset, visible) - kWidth / 2, visible.minY() + kBottomGap, kWidth, kHeight};
}

double FlipDockModel::dragOffset(double startOffset, double translationX, const ui::Rect& visible) {
    return clampedOffset(startOffset + translationX, visible);
}

FlipDockContent FlipDockModel::content(double percentage, bool isCharging, bool showsPercentage) {
    FlipDockContent c;
    c.textHidden = !showsPercentage;
    if (!std::isfinite(percentage)) {
        // Nothing known: the starting picture, untinted, no number.
        c.symbol = kStartingSymbol;
        c.text = "—";
        return c;
    }
    // Charging always shows the bolt symbol in green. The thresholds are inclusive: 25 gives
    // battery.25 and 25.1 gives battery.50; 20 is red, 50 orange and 51 green.
    if (isCharging) {
        c.symbol = "battery.100.bolt";
    } else if (percentage <= 25) {
        c.symbol = "battery.25";
    } else if (percentage <= 50) {
        c.symbol = "battery.50";
    } else if (percentage <= 75) {
        c.symbol = "battery.75";
    } else {
        c.symbol = "battery.100";
    }
    if (isCharging) {
        c.tint = FlipDockTint::green;
    } else if (percentage <= 20) {
        c.tint = FlipDockTint::red;
    } else if (percentage <= 50) {
        c.tint = FlipDockTint::orange;
    } else {
        c.tint = FlipDockTint::green;
    }
    // The level is rounded to a whole number, so 42.6 becomes "43%". The text is set even when it
    // is hidden.
    c.text = format("%.0f%%", percentage);
    return c;
}

}  // namespace kelvara::app
