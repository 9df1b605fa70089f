#pragma once
// The outline of a node tile: small corners, large ones on the side where
// the tile ends the diagram. Ignores the rectangle's origin; y downwards.
#include <QPainterPath>

namespace kelvara::app {

struct FlowTileShape {
    bool leading = false;
    bool trailing = false;

    double leadingRadius(double height) const;
    double trailingRadius(double height) const;
    QPainterPath path(double width, double height) const;
};

}  // namespace kelvara::app
