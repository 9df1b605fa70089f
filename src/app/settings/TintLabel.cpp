#include "app/settings/TintLabel.h"

#include <QPainter>

#include "app/settings/QtTone.h"

namespace kelvara::app {

TintLabel::TintLabel(const QString& text, double pointSize, QFont::Weight weight, Tone tone, QWidget* parent)
    : QLabel(text, parent), tone_(tone) {
    // Texts from outside (feed, errors) are never read as markup.
    setTextFormat(Qt::PlainText);
    // Sizes are in points, which the window draws one to one in pixels.
    QFont f = font();
    f.setPixelSize(int(pointSize + 0.5));
    f.setWeight(weight);
    setFont(f);
}

void TintLabel::setTone(Tone tone) {
    if (tone == tone_ && !fixed_) return;
    tone_ = tone;
    fixed_.reset();
    update();
}

void TintLabel::setFixedColor(const QColor& color) {
    fixed_ = color;
    update();
}

QColor TintLabel::color() const { return fixed_ ? *fixed_ : toQColor(tone_, palette()); }

void TintLabel::setWraps() {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Given more height than its lines need, the text stays under the line above it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TintLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(color());
    p.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}

}  // namespace kelvara::app
