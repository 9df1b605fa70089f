/*
 * Paints a rounded rectangle in the fill tone and, when the outline tone is not clear, a one-pixel
 * border inside it; each setter repaints only when the tone actually changes.
 */
#include "app/settings/TonedPanel.h"

#include <QPainter>

#include "app/settings/QtTone.h"

namespace kelvara::app {

TonedPanel::TonedPanel(Tone fill, double radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void TonedPanel::setFill(Tone fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

void TonedPanel::setOutline(Tone outline) {
    if (outline == outline_) return;
    outline_ = outline;
    update();
}

void TonedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(fill_, palette()));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (outline_.tint != Tint::clear) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(toQColor(outline_, palette()), 1));
        // Inset by half a pixel so the one-pixel pen, centred on the path, falls wholly inside the
        // widget instead of being half clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }
}

}  // namespace kelvara::app
