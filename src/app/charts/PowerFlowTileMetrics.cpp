/*
 * Derives a tile's inner sizes from its height: heights of 32 and 44 switch to the larger icon and
 * the larger caption, and the icon is raised only above a power caption.
 */
#include "app/charts/PowerFlowTileMetrics.h"

#include <algorithm>

namespace kelvara::app {

PowerFlowTileMetrics PowerFlowTileMetrics::of(double h, bool hasPowerText) {
    PowerFlowTileMetrics m;
    m.frameHeight = std::max(16.0, h);
    m.symbolPointSize = h >= 32 ? 18 : 16;
    m.glyphHeight = h >= 32 ? 18.5 : 14;
    m.glyphWidth = 0.6 * m.glyphHeight;
    const bool tall = h >= 44;
    m.iconOffset = hasPowerText ? (tall ? -10 : -6) : 0;
    m.captionPointSize = tall ? 11 : 8;
    m.captionOffset = tall ? 14 : 8;
    return m;
}

}  // namespace kelvara::app
