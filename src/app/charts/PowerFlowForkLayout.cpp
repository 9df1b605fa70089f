/*
 * Splits one node's height between two bands by the ratio of their watts, with a floor for each
 * band. It then gives each band's centre at the stem and each tile's centre in the column from
 * those thicknesses.
 */
#include "app/charts/PowerFlowForkLayout.h"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

PowerFlowForkLayout PowerFlowForkLayout::split(double top, double bottom, double height, double nodeHeight) {
    const double p = std::isfinite(top) ? top : 0;
    const double q = std::isfinite(bottom) ? bottom : 0;
    const double sum = p + q;
    const double t = sum > 0 ? p / sum : 0.5;
    const double floor = nodeHeight > 0 ? std::min(nodeHeight / 2, 32.0) : 0;
    const double a = std::max(nodeHeight, 0.0);
    // Example: nodeHeight 148, top 10 W and bottom 30 W. floor = min(74, 32) = 32 and t = 0.25, so
    // t·a = 37, first = min(116, max(32, 37)) = 37 and second = 111. A 0 W top would be lifted to
    // 32.
    const double first = std::min(a - floor, std::max(floor, t * a));
    const double second = a - first;

    PowerFlowForkLayout l;
    l.stemCenter = l.columnCenter = height / 2;
    l.stemThicknesses = l.columnThicknesses = l.tileHeights = {first, second};
    // The two tile heights sum to nodeHeight, so with this spacing the tiles span the whole canvas
    // height.
    l.tileSpacing = std::max(height - nodeHeight, 0.0);
    return l;
}

double PowerFlowForkLayout::stemEntryCenter(std::size_t i) const {
    const auto& t = stemThicknesses;
    return stemCenter - (t[0] + t[1]) / 2 + (i == 1 ? t[0] : 0) + t[i] / 2;
}

double PowerFlowForkLayout::columnTileCenter(std::size_t i) const {
    const auto& h = tileHeights;
    return columnCenter - (h[0] + h[1] + tileSpacing) / 2 + (i == 1 ? h[0] + tileSpacing : 0) + h[i] / 2;
}

}  // namespace kelvara::app
