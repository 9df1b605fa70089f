/*
 * Computes the vertical geometry of the output fan. allocate shares a length among the outputs in
 * proportion to their watts, with a floor for each. The constructor calls it twice: once for the
 * band widths at the centre node and once for the tile heights. Bands are then stacked without
 * gaps around center, and tiles with gaps inside the height.
 */
#include "app/energy/PowerFlowOutputLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelvara::app {

std::vector<double> PowerFlowOutputLayout::allocate(double span, const std::vector<double>& values, double minimum) {
    std::vector<double> cleaned;
    // Non-finite, zero and negative watts count as 0. An empty list becomes one entry, so every
    // result has at least one.
    for (double v : values) cleaned.push_back(std::isfinite(v) && v > 0 ? v : 0.0);
    if (cleaned.empty()) cleaned.push_back(0.0);

    const std::size_t n = cleaned.size();
    const double floor = std::min(span / static_cast<double>(n), minimum);
    std::vector<double> result(n, 0.0);
    std::vector<std::size_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i) remaining[i] = i;
    double left = span;

    // Each pass gives the floor to every entry whose proportional share falls below it, then
    // shares what is left among the rest. A pass either removes an entry or ends, so the loop
    // stops. Example: span 100, values 90, 5, 5 and minimum 24 give a floor of 24. The small
    // entries get 24 each, the remaining 52 goes to the first, and the result is 52, 24, 24.
    while (!remaining.empty()) {
        double sum = 0;
        for (std::size_t i : remaining) sum += cleaned[i];
        std::vector<double> shares;
        for (std::size_t i : remaining) {
            shares.push_back(sum > 0 ? cleaned[i] / sum * left : left / static_cast<double>(remaining.size()));
        }
        std::vector<std::size_t> kept;
        for (std::size_t j = 0; j < remaining.size(); ++j) {
            if (shares[j] >= floor) kept.push_back(remaining[j]);
        }
        if (kept.size() == remaining.size()) {
            for (std::size_t j = 0; j < remaining.size(); ++j) result[remaining[j]] = shares[j];
            break;
        }
        for (std::size_t j = 0; j < remaining.size(); ++j) {
            if (shares[j] < floor) {
                result[remaining[j]] = floor;
                left -= floor;
            }
        }
        remaining = std::move(kept);
    }
    return result;
}

PowerFlowOutputLayout::PowerFlowOutputLayout(double height, double center, double span,
                                             const std::vector<double>& values) {
    const std::size_t n = values.size();
    const double k = static_cast<double>(std::max<std::size_t>(n, 1));
    const double spanUsed = std::max(span, 0.0);
    inlet = allocate(spanUsed, values, 1);

    // Tile space is the span, raised to 24 per tile but never past the height.
    const double tiles = std::min(std::max(height, 0.0), std::max(spanUsed, 24 * k));
    outlet = allocate(tiles, values, 24);

    // Example: height 200, center 100, span 30 and three outputs give tiles 72, a gap of min(128 /
    // 2, 16) = 16, a block of 104 and a tile top of 48.
    const double gap = n <= 1 ? 0.0 : std::min(std::max(height - tiles, 0.0) / (k - 1), 16.0);
    const double block = tiles + (k - 1) * gap;
    // Keeps the tile block inside 0..height when center is near an edge; the bands stay centred on
    // center either way.
    const double tileCenter = std::min(height - block / 2, std::max(center, block / 2));
    double tileTop = tileCenter - block / 2;
    double bandTop = center - spanUsed / 2;

    for (std::size_t i = 0; i < inlet.size(); ++i) {
        inletCenters.push_back(bandTop + inlet[i] / 2);
        bandTop += inlet[i];
        outletCenters.push_back(tileTop + outlet[i] / 2);
        tileTop += outlet[i] + gap;
    }
}

}  // namespace kelvara::app
