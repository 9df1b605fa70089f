/*
 * Measures chips and positions them in wrapped rows. size and place apply the same wrap test, so
 * the height that size reports matches the rows that place fills.
 */
#include "app/settings/ChipFlow.h"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

ui::Size ChipFlow::size(const std::vector<ui::Size>& chips, double spacing, std::optional<double> proposedWidth) {
    const double maxWidth = proposedWidth.value_or(INFINITY);
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (const auto& chip : chips) {
        // Take widths 40, 50 and 30 with spacing 8 and width 100. The first chip gives 40;
        // 8+40+50=98 stays on the row; 8+98+30=136 wraps and opens a second row.
        if (x > 0 && spacing + x + chip.width > maxWidth) {
            y += rowHeight + spacing;
            x = chip.width;
            rowHeight = chip.height;
        } else {
            x += chip.width + (x > 0 ? spacing : 0);
            rowHeight = std::max(rowHeight, chip.height);
        }
    }
    // When unbounded, the width is that of the single row. The height is the wrapped rows plus the
    // last row.
    return {std::isfinite(maxWidth) ? maxWidth : x, y + rowHeight};
}

std::vector<ui::Point> ChipFlow::place(const std::vector<ui::Size>& chips, double spacing, double minX, double minY,
                                       double maxX) {
    std::vector<ui::Point> origins;
    origins.reserve(chips.size());
    double x = minX;
    double y = minY;
    double rowHeight = 0;
    for (const auto& chip : chips) {
        // x already carries the trailing spacing, so this matches size's test. With minX 0, after
        // chips of 40 and 50, x is 106.
        if (x > minX && x + chip.width > maxX) {
            x = minX;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        origins.push_back({x, y});
        x += chip.width + spacing;
        rowHeight = std::max(rowHeight, chip.height);
    }
    return origins;
}

}  // namespace kelvara::app
