/*
 * A QLabel that paints its plain text itself, in a colour chosen at paint time: the fixed colour
 * when one is set, else the palette's text colour with its alpha scaled by the opacity.
 */
#include "app/ui/ToneLabel.h"

#include <QPainter>

namespace kelvara::ui {

ToneLabel::ToneLabel(const QString& text, double opacity, QWidget* parent) : QLabel(text, parent), opacity_(opacity) {
    setTextFormat(Qt::PlainText);
}

void ToneLabel::setOpacity(double opacity) {
    opacity_ = opacity;
    // Setting an opacity drops any fixed colour, since color() prefers the fixed one.
    fixed_.reset();
    update();
}

void ToneLabel::setFixedColor(const QColor& color) {
    fixed_ = color;
    update();
}

QColor ToneLabel::color() const {
    if (fixed_) return *fixed_;
    QColor c = palette().color(QPalette::WindowText);
    c.setAlphaF(float(c.alphaF() * opacity_));
    return c;
}

void ToneLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(color());
    p.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}

}  // namespace kelvara::ui
