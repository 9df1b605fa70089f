/*
 * Paints a fixed-size circle filled with a Tone, resolved against the widget's palette.
 */
#include "app/settings/DotView.h"

#include <QPainter>

#include "app/settings/QtTone.h"

namespace kelvara::app {

DotView::DotView(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DotView::setTone(Tone tone) {
    // The same tone skips the repaint.
    if (tone == tone_) return;
    tone_ = tone;
    update();
}

void DotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(tone_, palette()));
    // The ellipse fills the square widget, which gives a circle of the set diameter.
    p.drawEllipse(QRectF(rect()));
}

}  // namespace kelvara::app
