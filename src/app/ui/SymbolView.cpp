#include "app/ui/SymbolView.h"

#include <QPainter>

#include "app/ui/SymbolIcons.h"

namespace kelvara::ui {

SymbolView::SymbolView(std::string name, int side, QColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(color) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(std::string name, QColor color) {
    name_ = std::move(name);
    color_ = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    SymbolIcons::draw(p, QRectF(rect()), name_, color_);
}

}  // namespace kelvara::ui
