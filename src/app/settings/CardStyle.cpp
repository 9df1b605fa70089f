#include "app/settings/CardStyle.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/settings/QtTone.h"

namespace kelvara::app {

CardStyle::CardStyle(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void CardStyle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the card's edge; inset by half its width so
    // all of it lies inside the widget.
    const double inset = kOutlineWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(toQColor(Tone(Tint::gray, kOutlineOpacity), palette()), kOutlineWidth, Qt::SolidLine, Qt::FlatCap,
                  Qt::MiterJoin));
    p.setBrush(toQColor(Tint::controlBackground, palette()));
    p.drawRoundedRect(r, kCornerRadius, kCornerRadius);
}

}  // namespace kelvara::app
