/*
 * Tracks one press at a time. pressed arms a long-press timer on the main executor, moved turns
 * the press into a pan once it goes past the threshold, and released ends the pan or reports a
 * click. A single press never yields both a long press and a click.
 */
#include "app/shell/FlipDockGestures.h"

#include <cmath>

#include "app/shell/FlipDockModel.h"

namespace kelvara::app {

void FlipDockGestures::pressed(ui::Point at) {
    pressing_ = true;
    panning_ = false;
    longPressFired_ = false;
    start_ = at;
    // Cancels the timer of an earlier press that never saw a release.
    main_.cancel(longPressTask_);
    longPressTask_ = main_.postAfter(seconds(FlipDockModel::kLongPressDuration),
                                     weakCapture(this, lifetime_, [](FlipDockGestures& self) {
                                         self.longPressTask_ = 0;
                                         // When the timer fires, it does nothing if the press was
                                         // released or has become a pan.
                                         if (!self.pressing_ || self.panning_) return;
                                         self.longPressFired_ = true;
                                         if (self.onLongPress) self.onLongPress();
                                     }));
}

void FlipDockGestures::moved(ui::Point at) {
    if (!pressing_) return;
    const ui::Point translation{at.x - start_.x, at.y - start_.y};
    if (!panning_) {
        // A move of (2, 2), at about 2.83 points, stays a press; a move of (3, 1), at about 3.16,
        // starts a pan. began and then changed both carry the full translation from the press.
        if (std::hypot(translation.x, translation.y) <= kPanThreshold) return;
        panning_ = true;
        main_.cancel(longPressTask_);
        if (onPan) onPan(PanState::began, translation);
    }
    if (onPan) onPan(PanState::changed, translation);
}

void FlipDockGestures::released(ui::Point at) {
    if (!pressing_) return;
    pressing_ = false;
    main_.cancel(longPressTask_);
    longPressTask_ = 0;
    if (panning_) {
        panning_ = false;
        if (onPan) onPan(PanState::ended, {at.x - start_.x, at.y - start_.y});
        return;
    }
    // The release that ends a long press is part of it, not a click.
    if (longPressFired_) return;
    if (onClick) onClick();
}

}  // namespace kelvara::app
