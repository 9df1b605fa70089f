#pragma once
// A point in the views' own coordinates: origin bottom-left, y growing
// upwards. Only the Qt boundary flips (see QtGeometry.h).

namespace kelvara::ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

}  // namespace kelvara::ui
