/*
 * Converts between the views' y-up geometry and Qt's y-down geometry: a y becomes height minus y,
 * and a rectangle's maxY becomes Qt's top. Paths are rebuilt element by element. Screen rectangles
 * are measured against the primary screen's height.
 */
#include "app/ui/QtGeometry.h"

#include <cmath>

namespace kelvara::ui {

QPointF toQt(Point p, double height) { return {p.x, height - p.y}; }

// Example: with height 100, Rect{10, 20, 30, 40} has maxY 60, so Qt gets (10, 40, 30, 40).
QRectF toQt(const Rect& r, double height) { return {r.x, height - r.maxY(), r.width, r.height}; }

QPainterPath toQt(const VectorPath& path, double height) {
    QPainterPath out;
    // With winding fill, areas where subpaths overlap in the same direction stay filled; the
    // odd-even rule would leave them as holes.
    out.setFillRule(Qt::WindingFill);
    for (const auto& e : path.elements) {
        using Kind = VectorPath::Element::Kind;
        switch (e.kind) {
            case Kind::moveTo: out.moveTo(toQt(e.point, height)); break;
            case Kind::lineTo: out.lineTo(toQt(e.point, height)); break;
            case Kind::quadTo: out.quadTo(toQt(e.control, height), toQt(e.point, height)); break;
            // One radius serves both axes, so every corner is circular.
            case Kind::roundedRect: out.addRoundedRect(toQt(e.rect, height), e.radius, e.radius); break;
            case Kind::close: out.closeSubpath(); break;
        }
    }
    return out;
}

QColor toQt(const Color& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

Rect fromQtScreen(const QRect& r, double primaryScreenHeight) {
    // Example: with a primary height of 1000, QRect(0, 100, 200, 300) becomes y = 1000 - 100 - 300
    // = 600.
    return {double(r.x()), primaryScreenHeight - double(r.y()) - double(r.height()), double(r.width()),
            double(r.height())};
}

QRect toQtScreen(const Rect& r, double primaryScreenHeight) {
    // Each value is rounded to the nearest integer, so fractional rectangles land on whole pixels.
    return QRect(int(std::lround(r.x)), int(std::lround(primaryScreenHeight - r.maxY())), int(std::lround(r.width)),
                 int(std::lround(r.height)));
}

bool clearOfRoundedCorners(const QRect& rounded, double radius, const QRect& r) {
    // The inset is rounded up to whole pixels: radius 6.5 gives 7. r is clear if it fits in the
    // rectangle narrowed by 7 on the left and right, or in the one narrowed by 7 on the top and
    // bottom.
    const int inset = int(std::ceil(radius));
    return rounded.adjusted(inset, 0, -inset, 0).contains(r) || rounded.adjusted(0, inset, 0, -inset).contains(r);
}

}  // namespace kelvara::ui
