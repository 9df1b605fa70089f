#pragma once
// Where the power-flow details open: beside the window that shows the
// diagram, never over it nor over the menu bar. The trailing side is tried
// first, then the leading one; a window too wide for either (a settings
// window filling the screen) gets them beside the output column instead.
// Everything stays inside the usable screen area, shortened if it must.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelvara::app {

// host: the window's frame; anchor: the middle of the column's trailing
// edge; area: the usable screen area. All in global Qt coordinates.
QRect placePowerFlowDetails(QSize size, const QRect& host, QPoint anchor, const QRect& area);

}  // namespace kelvara::app
