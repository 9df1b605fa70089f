/*
 * Draws a single line of text in its own font, first shrinking that font toward a minimum scale
 * and then eliding what still does not fit. fittedFont is the one place the shrinking is worked
 * out. Painting, shownText and shownFontSize all use it at the current width. The size hints use
 * the unshrunk font, so a layout still offers the text its full width.
 */
#include "app/ui/ElidedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kelvara::ui {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, double opacity, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), opacity_(opacity) {
    // The height is fixed at one line, while the width may shrink down to zero.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    mode_ = mode;
    update();
}

void ElidedLabel::setMinimumScale(double scale) {
    minimumScale_ = scale;
    update();
}

void ElidedLabel::setFixedColor(const QColor& color) {
    fixed_ = color;
    update();
}

QFont ElidedLabel::fittedFont() const {
    QFont f = font_;
    // Works in whichever unit the font was set in, pixels or points.
    const double full = font_.pixelSize() > 0 ? font_.pixelSize() : font_.pointSizeF();
    const double natural = QFontMetricsF(font_).horizontalAdvance(text_);
    if (natural <= width() || minimumScale_ >= 1 || natural <= 0) return f;
    // Example: 200 pixels of text in a 150-pixel width with a minimum scale of 0.7 shrinks by
    // 0.75; in 100 pixels it stops at 0.7, and elision cuts the rest.
    const double scale = std::max(minimumScale_, double(width()) / natural);
    if (font_.pixelSize() > 0) {
        // Pixel sizes are whole numbers of at least 1, rounded down so the text never ends up
        // wider than the scale allows.
        f.setPixelSize(std::max(1, int(std::floor(full * scale))));
    } else {
        f.setPointSizeF(full * scale);
    }
    return f;
}

double ElidedLabel::shownFontSize() const {
    const QFont f = fittedFont();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
}

QString ElidedLabel::shownText() const { return QFontMetricsF(fittedFont()).elidedText(text_, mode_, width()); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF fm(font_);
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))), int(std::ceil(fm.height())));
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QColor c = fixed_ ? *fixed_ : palette().color(QPalette::WindowText);
    // The opacity applies only to the palette colour; a fixed colour is drawn as given.
    if (!fixed_) c.setAlphaF(float(c.alphaF() * opacity_));
    p.setPen(c);
    p.setFont(fittedFont());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace kelvara::ui
