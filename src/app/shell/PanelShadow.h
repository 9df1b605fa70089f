#pragma once
// The soft shadow around the panel, drawn by the panel window itself in a
// transparent margin: a wide, faint shadow a little below the panel and a
// tight one that marks its edge on a light desktop.
#include <QImage>
#include <QMargins>
#include <QRect>

namespace kelvara::app {

class PanelShadow {
public:
    PanelShadow() = delete;

    static constexpr double kBlur = 9;     // standard deviation of the wide shadow, points
    static constexpr double kOffsetY = 8;  // the wide shadow falls this far below
    static constexpr double kAlpha = 0.28;
    static constexpr double kEdgeBlur = 1;
    static constexpr double kEdgeAlpha = 0.2;

    // Room around the panel for the shadow to fade out in.
    static QMargins margins();

    // The shadow for a window of the given size whose panel occupies
    // content, a rounded rectangle of the given corner radius; transparent
    // under the panel itself.
    static QImage render(QSize window, const QRect& content, double cornerRadius);
};

}  // namespace kelvara::app
