/*
 * Frames a battery-care card: a rounded control-background fill, plus a faint outline in the text
 * colour only for CardFrame::outlined; any other frame value gets the fill alone. Content goes in
 * column(), which is padded on all sides and keeps children at the top.
 */
#include "app/settings/CareCardFrame.h"

#include <QPainter>

#include "app/settings/QtTone.h"

namespace kelvara::app {

CareCardFrame::CareCardFrame(CardFrame frame, int spacing, QWidget* parent) : QWidget(parent), frame_(frame) {
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(this);
    const int p = BatteryCareLayout::kCardPadding;
    column_->setContentsMargins(p, p, p, p);
    column_->setSpacing(spacing);
    // Top alignment keeps children at the top when the card is taller than its content.
    column_->setAlignment(Qt::AlignTop);
}

void CareCardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = BatteryCareLayout::kCornerRadius;
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(Tint::controlBackground, palette()));
    // The fill covers the whole widget, with rounded corners.
    p.drawRoundedRect(QRectF(rect()), r, r);
    if (frame_ == CardFrame::outlined) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(toQColor(Tone(Tint::primary, BatteryCareLayout::kOutlineOpacity), palette()), 1));
        // The half-pixel inset centres the one-pixel pen on the edge pixels, so the whole line
        // falls inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

}  // namespace kelvara::app
