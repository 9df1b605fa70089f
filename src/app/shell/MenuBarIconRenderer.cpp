/*
 * Paints a MenuBarIconModel into a transparent premultiplied image. The body is filled as a track
 * and clipped so the level fill takes its rounded shape; the nub, the number and any glyph are
 * drawn after it. The image is sized to the canvas times one or two pixels per point and tagged
 * with that device pixel ratio, so all drawing stays in points. The number's font is shrunk until
 * the text fits the model's room, then the text is placed at the model's origin.
 */
#include "app/shell/MenuBarIconRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/ui/QtGeometry.h"

namespace kelvara::app {

QImage MenuBarIconRenderer::image(Style, double percentage, bool isCharging, bool isPluggedIdle, bool isLowPower,
                                  bool isDischarging, bool showsPercentage, int pixelsPerPoint) {
    const MenuBarIconModel m =
        MenuBarIconModel::make(percentage, {isCharging, isPluggedIdle, isLowPower, isDischarging, showsPercentage});
    // Only 1x and 2x backings are made; any other value is clamped into that range.
    const int scale = std::clamp(pixelsPerPoint, 1, 2);
    const double h = m.canvas.height;
    // Width is truncated to whole points: 27 or 32 by 15, so 54 × 30 or 64 × 30 pixels at 2x.
    QImage image(int(m.canvas.width) * scale, int(h) * scale, QImage::Format_ARGB32_Premultiplied);
    // A failed allocation yields a null image, which is returned as is.
    if (image.isNull()) return image;
    image.setDevicePixelRatio(scale);
    // Points are typographic points: 72 per inch, so the font's size is its size in points.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::transparent);

    QPainter p(&image);
    // If the painter cannot start, the transparent image is returned unpainted.
    if (!p.isActive()) return image;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QPainterPath body;
    body.addRoundedRect(ui::toQt(m.body, h), MenuBarIconModel::kBodyRadius, MenuBarIconModel::kBodyRadius);
    // save and restore confine the body clip to the track and fill; the nub lies outside the body
    // and would otherwise be clipped away.
    p.save();
    p.setClipPath(body);
    p.fillPath(body, ui::toQt(m.trackColor));
    if (m.fill) p.fillRect(ui::toQt(*m.fill, h), ui::toQt(m.fillColor));
    p.restore();

    QPainterPath nub;
    nub.addRoundedRect(ui::toQt(m.nub, h), MenuBarIconModel::kNubRadius, MenuBarIconModel::kNubRadius);
    p.fillPath(nub, ui::toQt(m.nubColor));

    QFont font;
    font.setPointSizeF(MenuBarIconModel::kFontSize);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    // Measured on the image itself: the screen's resolution would size the
    // text for another point size than the one painted here.
    const QString text = QString::fromStdString(m.number);
    // A number too wide for its room beside the glyph is set smaller.
    for (double size = MenuBarIconModel::kFontSize;
         size > 5 && QFontMetricsF(font, &image).horizontalAdvance(text) > m.numberRoom(); size -= 0.2) {
        // Each pass measures the current size and, if the text is too wide, steps 0.2 smaller:
        // 9.2, 9.0 and so on, stopping at 5.0.
        font.setPointSizeF(size - 0.2);
    }
    // Measured again at the final size, so the origin and text rectangle match what is painted.
    const QFontMetricsF metrics(font, &image);
    const ui::Size textSize{metrics.horizontalAdvance(text), metrics.height()};
    const ui::Point origin = m.numberOrigin(textSize);
    p.setFont(font);
    p.setPen(ui::toQt(m.numberColor));
    // The text rectangle is exactly the measured size, with its lower-left corner at the model's
    // origin.
    p.drawText(ui::toQt(ui::Rect{origin.x, origin.y, textSize.width, textSize.height}, h),
               Qt::AlignLeft | Qt::AlignTop, text);

    if (m.glyph != MenuBarIconGlyph::none) {
        // The pen is cleared again after the text, so the glyph is only filled, not outlined.
        p.setPen(Qt::NoPen);
        p.setBrush(ui::toQt(m.glyphColor));
        p.drawPath(ui::toQt(m.glyphPath, h));
    }
    return image;
}

// For example, a ratio of 1.25 gives 1, while 1.5 or 2 gives 2.
int MenuBarIconRenderer::pixelsPerPoint(double devicePixelRatio) { return devicePixelRatio > 1.25 ? 2 : 1; }

const QColor& MenuBarIconRenderer::dischargeColor() {
    // Built once, on first use.
    static const QColor color = ui::toQt(MenuBarIconModel::kDischargeColor);
    return color;
}

}  // namespace kelvara::app
