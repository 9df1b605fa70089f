/*
 * Sets up the card's padded column and paints its background as a rounded fill of the control
 * background. grayOutlined adds a gray outline, outlined adds a faint primary outline over the
 * fill, and plain has no outline.
 */
#include "app/settings/SettingsCard.h"

#include <QPainter>

#include "app/settings/QtTone.h"

namespace kelvara::app {

SettingsCard::SettingsCard(CardFrame frame, int spacing, QWidget* parent) : QWidget(parent), frame_(frame) {
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(spacing);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = kCornerRadius;
    // An outline is centred on the card's edge; inset by half its width so
    // all of it lies inside the widget.
    const QRectF inset = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = toQColor(Tint::controlBackground, palette());
    // The gray frame fills and strokes the inset rectangle in one call, so its fill stops half a
    // pixel inside the edge.
    if (frame_ == CardFrame::grayOutlined) {
        p.setPen(QPen(toQColor(Tone(Tint::gray, 0.1), palette()), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(fill);
        p.drawRoundedRect(inset, r, r);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The other frames fill the full rectangle first; outlined then strokes over it without a
    // brush.
    p.drawRoundedRect(QRectF(rect()), r, r);
    if (frame_ == CardFrame::outlined) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(toQColor(Tone(Tint::primary, 0.06), palette()), 1));
        p.drawRoundedRect(inset, r, r);
    }
}

}  // namespace kelvara::app
