#pragma once
// A power plug filling a rectangle: two prongs on top, a body narrowing to a
// short cord at the bottom. Fractions are measured from the rectangle's top,
// so in y-up coordinates a point is (minX + fx * W, maxY - fy * H).
#include "app/ui/Rect.h"
#include "app/ui/VectorPath.h"

namespace kelvara::ui {

struct PowerPlugGlyph {
    static VectorPath path(const Rect& rect);
};

}  // namespace kelvara::ui
