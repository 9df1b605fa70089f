/*
 * Builds the closed outline of a power ribbon. `ends` clamps the two thicknesses and corner radii,
 * and `path` traces the top edge left to right, then the right end, then the bottom edge back,
 * then the left end.
 */
#include "app/charts/SmoothPowerBand.h"

#include <algorithm>

namespace kelvara::app {

SmoothPowerBand::Ends SmoothPowerBand::ends(double w) const {
    // A band is never drawn thinner than 1.
    const double t0 = std::max(thickness, 1.0);
    const double t1 = toThickness > 0.5 ? std::max(toThickness, 1.0) : t0;
    // Never more than half an end or half the width, so corners never cross.
    return {t0, t1, std::min({w / 2, t0 / 2 - 0.01, capRadius}), std::min({w / 2, t1 / 2 - 0.01, capRadius})};
}

QPainterPath SmoothPowerBand::path(double w) const {
    const Ends e = ends(w);
    const double a = e.startThickness / 2;
    const double b = e.endThickness / 2;
    const double rA = e.startRadius;
    const double rB = e.endRadius;
    const double yT0 = fromY - a, yB0 = fromY + a, yT1 = toY - b, yB1 = toY + b;

    QPainterPath p;
    p.moveTo(0, yT0 + rA);
    p.quadTo(0, yT0, rA, yT0);
    // Both control points lie at the row of their own end, so the edge leaves and arrives
    // horizontally. With w = 100 they sit at x = 38 and x = 62, which gives the S shape.
    p.cubicTo(0.38 * w, yT0, 0.62 * w, yT1, w - rB, yT1);
    p.quadTo(w, yT1, w, yT1 + rB);
    p.lineTo(w, yB1 - rB);
    p.quadTo(w, yB1, w - rB, yB1);
    p.cubicTo(0.62 * w, yB1, 0.38 * w, yB0, rA, yB0);
    p.quadTo(0, yB0, 0, yB0 - rA);
    p.closeSubpath();
    return p;
}

}  // namespace kelvara::app
