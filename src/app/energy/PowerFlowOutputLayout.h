#pragma once
// The vertical geometry of the fan-out from the central node to the output
// tiles: band thickness at the centre, tile heights, and their centres.
#include <vector>

namespace kelvara::app {

struct PowerFlowOutputLayout {
    std::vector<double> inlet;
    std::vector<double> outlet;
    std::vector<double> inletCenters;
    std::vector<double> outletCenters;

    // values: watts per output, unknown ones as 0. Every list has at least
    // one entry.
    PowerFlowOutputLayout(double height, double center, double span, const std::vector<double>& values);

    // Splits span over values in proportion, no entry below min(span / n,
    // minimum); the results add up to span.
    static std::vector<double> allocate(double span, const std::vector<double>& values, double minimum);
};

}  // namespace kelvara::app
