/*
 * Traces a closed outline clockwise from the top edge. Each corner is a quadratic curve whose
 * control point sits on the corner itself.
 */
#include "app/charts/FlowTileShape.h"

#include <algorithm>

namespace kelvara::app {

// The radius is 18 on an ending side and 4 otherwise, capped at half the height. For example, a
// 20-high leading tile gets 10.
double FlowTileShape::leadingRadius(double h) const { return std::min(h / 2, leading ? 18.0 : 4.0); }

double FlowTileShape::trailingRadius(double h) const { return std::min(h / 2, trailing ? 18.0 : 4.0); }

QPainterPath FlowTileShape::path(double w, double h) const {
    const double rL = leadingRadius(h);
    const double rR = trailingRadius(h);
    QPainterPath p;
    p.moveTo(rL, 0);
    p.lineTo(w - rR, 0);
    p.quadTo(w, 0, w, rR);
    p.lineTo(w, h - rR);
    p.quadTo(w, h, w - rR, h);
    p.lineTo(rL, h);
    p.quadTo(0, h, 0, h - rL);
    p.lineTo(0, rL);
    p.quadTo(0, 0, rL, 0);
    p.closeSubpath();
    return p;
}

}  // namespace kelvara::app
