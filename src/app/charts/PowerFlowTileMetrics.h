#pragma once
// The sizes inside one node tile of the power-flow diagram, from the tile's
// height: icon, plug glyph, caption and their vertical offsets (y down).
namespace kelvara::app {

struct PowerFlowTileMetrics {
    double frameHeight = 16;    // never below 16
    double symbolPointSize = 16;
    double glyphWidth = 0;      // the plug glyph drawn when there is no symbol
    double glyphHeight = 0;
    double iconOffset = 0;      // negative: raised
    double captionPointSize = 8;
    double captionOffset = 0;   // positive: lowered

    static PowerFlowTileMetrics of(double height, bool hasPowerText);
};

}  // namespace kelvara::app
