/*
 * Computes the popup's global rectangle. The size is first clipped to the usable area. The popup
 * then goes beside the trailing side of the host frame, or else its leading side, or else a gap
 * right of the anchor. Its top is clamped last, so the rectangle stays inside the area.
 */
#include "app/charts/PowerFlowDetailsPlacement.h"

#include <algorithm>

namespace kelvara::app {

QRect placePowerFlowDetails(QSize size, const PowerFlowDetailsHost& host, QPoint anchor, const QRect& area) {
    const int width = std::min(size.width(), area.width());
    const int height = std::min(size.height(), area.height());
    const int fitsFrom = area.left();
    const int fitsTo = area.left() + area.width() - width;
    const QRect& frame = host.frame;
    int x;
    int top;
    // Example: a frame at x 100 with width 400, gap 8, a popup 354 wide and an area 0..1440. Here
    // 100 + 400 + 8 = 508 ≤ 1440 − 354 = 1086, so the popup opens at x 508.
    if (frame.left() + frame.width() + host.gap <= fitsTo) {
        x = frame.left() + frame.width() + host.gap;
        top = frame.top();
    } else if (frame.left() - host.gap - width >= fitsFrom) {
        x = frame.left() - host.gap - width;
        top = frame.top();
    } else {
        // Neither side fits, so the popup is centred on the anchor's y and clamped between
        // fitsFrom and fitsTo. That range is never empty, because width was clipped to the area's
        // width.
        x = std::clamp(anchor.x() + host.gap, fitsFrom, fitsTo);
        top = anchor.y() - height / 2;
    }
    // The upper bound is never below area.top(), because height was clipped to the area's height.
    // A short screen therefore pins the popup to the top of the area.
    const int y = std::clamp(top, area.top(), area.top() + area.height() - height);
    return QRect(x, y, width, height);
}

}  // namespace kelvara::app
