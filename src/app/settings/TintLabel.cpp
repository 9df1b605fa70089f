#include "app/settings/TintLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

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
    // Its lines come from its height for the width it is given, not from
    // a floor: its preferred size is a narrow block of many lines, and as a
    // minimum that height would hold a scrolling page taller than its cards.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Given more height than its lines need, the text stays under the line above it.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TintLabel::setLineLimit(int lines) {
    setWraps();
    lineLimit_ = std::max(lines, 0);
    updateGeometry();
    update();
}

QStringList TintLabel::shownLines(int width) const {
    QString all = text();
    all.replace('\n', QChar::LineSeparator);
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        QString shown = all.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        if (lines.size() + 1 == lineLimit_ && line.textStart() + line.textLength() < all.size()) {
            // More follows: the last line shown says so.
            shown = fontMetrics().elidedText(shown.trimmed() + QChar(0x2026), Qt::ElideRight, std::max(width, 1));
        }
        lines << shown;
        if (lines.size() == lineLimit_) break;
    }
    layout.endLayout();
    return lines;
}

int TintLabel::limitedHeight(int width) const {
    const QMargins m = contentsMargins();
    const int lines = int(shownLines(width - m.left() - m.right()).size());
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

int TintLabel::heightForWidth(int width) const {
    return lineLimit_ > 0 ? limitedHeight(width) : QLabel::heightForWidth(width);
}

QSize TintLabel::sizeHint() const {
    QSize s = QLabel::sizeHint();
    if (lineLimit_ > 0) s.setHeight(limitedHeight(s.width()));
    return s;
}

QSize TintLabel::minimumSizeHint() const {
    QSize s = QLabel::minimumSizeHint();
    if (lineLimit_ > 0) s.setHeight(std::min(s.height(), limitedHeight(s.width())));
    return s;
}

void TintLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(color());
    if (lineLimit_ <= 0) {
        p.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
        return;
    }
    const QRect r = contentsRect();
    const int spacing = fontMetrics().lineSpacing();
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    int y = r.top();
    for (const QString& line : shownLines(r.width())) {
        p.drawText(QRect(r.left(), y, r.width(), spacing), horizontal | Qt::AlignTop, line);
        y += spacing;
    }
}

}  // namespace kelvara::app
