#pragma once
// A ribbon between two heights with a smooth S-curve and rounded ends, in a
// rectangle of width W whose origin it ignores: x runs 0...W, y downwards.
#include <QPainterPath>

namespace kelvara::app {

struct SmoothPowerBand {
    double fromY = 0;  // centre line at x = 0
    double toY = 0;    // centre line at x = W
    double thickness = 0;
    double toThickness = 0;  // 0.5 or less: the start thickness
    double capRadius = 4;

    // What the path is made of, exposed for its rules.
    struct Ends {
        double startThickness;
        double endThickness;
        double startRadius;
        double endRadius;
    };
    Ends ends(double width) const;

    QPainterPath path(double width) const;
};

}  // namespace kelvara::app
