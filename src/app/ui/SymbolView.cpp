/*
 * Paints one named symbol through SymbolIcons, centred in the widget's fixed box. Its colour comes
 * from an Ink that is run against the current palette at each paint. The Ink factories capture
 * only plain values, so a palette change shows at the next paint with no rebuild.
 */
#include "app/ui/SymbolView.h"

#include <QEvent>
#include <QPainter>

#include "app/ui/SymbolIcons.h"

namespace kelvara::ui {

SymbolView::Ink SymbolView::fixed(QColor color) {
    return [color](const QPalette&) { return color; };
}

// Scales the palette's own alpha instead of replacing it: a text colour at alpha 0.8 with opacity
// 0.5 paints at 0.4.
SymbolView::Ink SymbolView::text(double opacity) {
    return [opacity](const QPalette& palette) {
        QColor c = palette.color(QPalette::WindowText);
        c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
        return c;
    };
}

SymbolView::Ink SymbolView::accent() {
    return [](const QPalette& palette) { return palette.color(QPalette::Highlight); };
}

SymbolView::SymbolView(std::string name, double glyphSize, Ink ink, QSize box, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), glyphSize_(glyphSize), ink_(std::move(ink)) {
    setFixedSize(box);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SymbolView::SymbolView(std::string name, int side, Ink ink, QWidget* parent)
    : SymbolView(std::move(name), side, std::move(ink), QSize(side, side), parent) {}

void SymbolView::setSymbol(std::string name) {
    // The same name again costs no repaint.
    if (name == name_) return;
    name_ = std::move(name);
    update();
}

void SymbolView::setInk(Ink ink) {
    ink_ = std::move(ink);
    update();
}

bool SymbolView::event(QEvent* event) {
    // A tool tip needs the pointer to rest on the symbol itself.
    if (event->type() == QEvent::ToolTipChange) setAttribute(Qt::WA_TransparentForMouseEvents, toolTip().isEmpty());
    return QWidget::event(event);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF glyph(QPointF(0, 0), QSizeF(glyphSize_, glyphSize_));
    // The square glyph is shifted so its centre meets the box centre: a 16-point glyph in a 24 by
    // 20 box starts at (4, 2).
    SymbolIcons::draw(p, glyph.translated(QRectF(rect()).center() - glyph.center()), name_, color());
}

}  // namespace kelvara::ui
