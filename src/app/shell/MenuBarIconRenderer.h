#pragma once
// Paints the menu-bar battery picture. Stateless: every call draws afresh;
// the status item caches what it gets.
#include <QColor>
#include <QImage>

#include "app/shell/MenuBarIconModel.h"

namespace kelvara::app {

class MenuBarIconRenderer {
public:
    enum class Style { glyph };

    MenuBarIconRenderer() = delete;

    // A new image of the canvas size in points, backed by pixelsPerPoint
    // pixels per point (the screen's: 1 or 2), so that it is shown without
    // scaling. Drawn in the picture's own colours, never tinted.
    static QImage image(Style style, double percentage, bool isCharging, bool isPluggedIdle, bool isLowPower,
                        bool isDischarging, bool showsPercentage,
                        int pixelsPerPoint = MenuBarIconModel::kPixelsPerPoint);
    // The pixels per point for a screen of that device pixel ratio.
    static int pixelsPerPoint(double devicePixelRatio);

    static const QColor& dischargeColor();
};

}  // namespace kelvara::app
