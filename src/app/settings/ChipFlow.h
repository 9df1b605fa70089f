#pragma once
// The two passes of the chip flow, apart from any widget: chips run left to
// right and wrap onto a new row only when they would end strictly beyond
// the available width, never when they open a row. Layout space runs y down
// from the top-left corner, as the widgets lay out.
#include <optional>
#include <vector>

#include "app/ui/Point.h"
#include "app/ui/Size.h"

namespace kelvara::app {

struct ChipFlow {
    // The whole flow's size for a proposed width (none: unbounded, one row).
    static ui::Size size(const std::vector<ui::Size>& chips, double spacing, std::optional<double> proposedWidth);
    // The top-left corner of every chip inside bounds that start at
    // (minX, minY) and end at maxX.
    static std::vector<ui::Point> place(const std::vector<ui::Size>& chips, double spacing, double minX, double minY,
                                        double maxX);
};

}  // namespace kelvara::app
