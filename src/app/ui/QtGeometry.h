#pragma once
// The one place where the views' y-up coordinates meet Qt's y-down ones.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include "app/ui/Color.h"
#include "app/ui/Rect.h"
#include "app/ui/VectorPath.h"

namespace kelvara::ui {

// height: the height of the surface the y-up coordinates are measured in.
QPointF toQt(Point p, double height);
QRectF toQt(const Rect& r, double height);
QPainterPath toQt(const VectorPath& path, double height);
QColor toQt(const Color& c);

// Screen rectangles: y-up with the origin at the primary screen's bottom-left.
Rect fromQtScreen(const QRect& r, double primaryScreenHeight);
QRect toQtScreen(const Rect& r, double primaryScreenHeight);

// Whether r lies inside rounded, a rectangle with corners of radius, clear
// of the corners (where the rounding shows).
bool clearOfRoundedCorners(const QRect& rounded, double radius, const QRect& r);

}  // namespace kelvara::ui
