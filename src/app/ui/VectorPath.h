#pragma once
// A drawable outline described without a drawing library, so the shapes of
// the views can be tested as numbers. Coordinates are y-up.
#include <vector>

#include "app/ui/Point.h"
#include "app/ui/Rect.h"

namespace kelvara::ui {

struct VectorPath {
    struct Element {
        enum class Kind { moveTo, lineTo, quadTo, roundedRect, close };
        Kind kind = Kind::moveTo;
        Point point;    // end point
        Point control;  // quadTo only
        Rect rect;      // roundedRect only
        double radius = 0;
    };

    std::vector<Element> elements;

    void moveTo(Point p) { elements.push_back({Element::Kind::moveTo, p, {}, {}, 0}); }
    void lineTo(Point p) { elements.push_back({Element::Kind::lineTo, p, {}, {}, 0}); }
    void quadTo(Point p, Point control) { elements.push_back({Element::Kind::quadTo, p, control, {}, 0}); }
    void addRoundedRect(Rect r, double radius) { elements.push_back({Element::Kind::roundedRect, {}, {}, r, radius}); }
    void close() { elements.push_back({Element::Kind::close, {}, {}, {}, 0}); }
    bool empty() const { return elements.empty(); }
};

}  // namespace kelvara::ui
