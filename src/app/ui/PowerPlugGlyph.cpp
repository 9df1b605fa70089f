/*
 * Builds the plug as one VectorPath: two rounded prong rectangles, then one closed body outline of
 * lines and quadratic curves, placed by fractions of the rectangle.
 */
#include "app/ui/PowerPlugGlyph.h"

namespace kelvara::ui {

VectorPath PowerPlugGlyph::path(const Rect& r) {
    const double w = r.width;
    const double h = r.height;
    // Example: in a 10 by 10 rectangle at the origin, at(0.2, 0) is (2, 10), the top edge.
    auto at = [&](double fx, double fy) { return Point{r.minX() + fx * w, r.maxY() - fy * h}; };
    VectorPath p;
    for (double left : {0.2, 0.6}) {
        const Point topLeft = at(left, 0);
        // A Rect's y is its bottom, so each prong starts 0.32 H below the top point at 0.2 W or
        // 0.6 W and reaches up to the top edge.
        p.addRoundedRect({topLeft.x, topLeft.y - 0.32 * h, 0.2 * w, 0.32 * h}, 0.08 * w);
    }
    p.moveTo(at(0.02, 0.40));
    p.quadTo(at(0.16, 0.26), at(0.02, 0.26));
    p.lineTo(at(0.84, 0.26));
    p.quadTo(at(0.98, 0.40), at(0.98, 0.26));
    p.lineTo(at(0.98, 0.56));
    p.quadTo(at(0.71, 0.74), at(0.98, 0.70));
    p.lineTo(at(0.71, 0.90));
    p.quadTo(at(0.61, 1.0), at(0.71, 1.0));
    p.lineTo(at(0.39, 1.0));
    p.quadTo(at(0.29, 0.90), at(0.29, 1.0));
    p.lineTo(at(0.29, 0.74));
    p.quadTo(at(0.02, 0.56), at(0.02, 0.70));
    p.close();
    return p;
}

}  // namespace kelvara::ui
