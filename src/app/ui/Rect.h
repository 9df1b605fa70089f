/*
 * A plain y-up rectangle with derived edges and centre. Width and height are not checked, so a
 * negative width makes maxX smaller than minX.
 */
#pragma once
// A rectangle in y-up coordinates: (x, y) is its bottom-left corner.
#include "app/ui/Point.h"
#include "app/ui/Size.h"

namespace kelvara::ui {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midY() const { return y + height / 2; }
    Size size() const { return {width, height}; }
    // Edges count as inside, so a point exactly on maxX or maxY is contained.
    bool contains(Point p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
    bool operator==(const Rect&) const = default;
};

}  // namespace kelvara::ui
