/*
 * Creates ToneLabels with a pixel font size, weight, opacity and optional word wrap, and a fixed
 * square widget that paints one named symbol in the palette's text colour.
 */
#include "app/charts/DetailsWidgets.h"

#include <QPainter>

#include "app/ui/SymbolIcons.h"

namespace kelvara::app::details {

ui::ToneLabel* label(const std::string& text, int pixelSize, QFont::Weight weight, double opacity, QWidget* parent,
                     bool wrap) {
    auto* l = new ui::ToneLabel(QString::fromStdString(text), opacity, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    l->setFont(f);
    l->setWordWrap(wrap);
    return l;
}

SymbolSlot::SymbolSlot(std::string symbol, int size, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
    // The symbol is drawn into the whole size × size square.
    setFixedSize(size, size);
}

void SymbolSlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ui::SymbolIcons::draw(p, QRectF(rect()), symbol_, palette().color(QPalette::WindowText));
}

}  // namespace kelvara::app::details
