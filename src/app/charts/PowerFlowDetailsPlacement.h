#pragma once
// Where the power-flow details open: beside the window that shows the
// diagram, top-aligned with it, never over it nor over the menu bar. The
// trailing side is tried first, then the leading one; a window too wide for
// either (a settings window filling the screen) gets them beside the output
// column instead, centred on it. Everything stays inside the usable screen
// area, shortened if it must.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelvara::app {

// The window the details open beside: the frame the user sees (a panel's
// shadow is not part of it), the gap kept from it, and the corner radius
// the details take from it.
struct PowerFlowDetailsHost {
    static constexpr int kWindowGap = 8;
    static constexpr double kWindowCornerRadius = 10;

    QRect frame;
    int gap = kWindowGap;
    double cornerRadius = kWindowCornerRadius;
};

// anchor: the middle of the column's trailing edge; area: the usable screen
// area. All in global Qt coordinates.
QRect placePowerFlowDetails(QSize size, const PowerFlowDetailsHost& host, QPoint anchor, const QRect& area);

}  // namespace kelvara::app
