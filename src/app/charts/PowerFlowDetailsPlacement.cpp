#include "app/charts/PowerFlowDetailsPlacement.h"

#include <algorithm>

namespace kelvara::app {

namespace {

constexpr int kGap = 8;

}  // namespace

QRect placePowerFlowDetails(QSize size, const QRect& host, QPoint anchor, const QRect& area) {
    const int width = std::min(size.width(), area.width());
    const int height = std::min(size.height(), area.height());
    const int fitsFrom = area.left();
    const int fitsTo = area.left() + area.width() - width;
    int x;
    if (host.left() + host.width() + kGap <= fitsTo) {
        x = host.left() + host.width() + kGap;
    } else if (host.left() - kGap - width >= fitsFrom) {
        x = host.left() - kGap - width;
    } else {
        x = std::clamp(anchor.x() + kGap, fitsFrom, fitsTo);
    }
    const int y = std::clamp(anchor.y() - height / 2, area.top(), area.top() + area.height() - height);
    return QRect(x, y, width, height);
}

}  // namespace kelvara::app
