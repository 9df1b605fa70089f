#pragma once
// The geometry of a fork of two bands between one node (the stem) and a
// column of two tiles. Coordinates run from the top, y downwards.
#include <array>
#include <cstddef>

namespace kelvara::app {

struct PowerFlowForkLayout {
    double stemCenter = 0;
    double columnCenter = 0;
    std::array<double, 2> stemThicknesses{};
    std::array<double, 2> columnThicknesses{};
    std::array<double, 2> tileHeights{};
    double tileSpacing = 0;

    // top: watts of the top band, bottom: of the bottom band; only their
    // ratio counts, a value that is not finite as 0. Each band keeps at
    // least min(nodeHeight / 2, 32).
    static PowerFlowForkLayout split(double top, double bottom, double height, double nodeHeight);

    // Centre y of band end i stacked without gap at the stem.
    double stemEntryCenter(std::size_t i) const;
    // Centre y of tile i in the column, tiles apart by tileSpacing.
    double columnTileCenter(std::size_t i) const;
};

}  // namespace kelvara::app
