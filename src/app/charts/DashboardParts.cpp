/*
 * Builds the small pieces of the cards: a ToneLabel with a pixel size and weight, a Symbol widget
 * that paints a named icon in a square, and a row layout with no margins.
 */
#include "app/charts/DashboardParts.h"

#include <QPainter>
#include <cmath>

#include "app/ui/SymbolIcons.h"

namespace kelvara::app::dashboard {

ui::ToneLabel* text(const std::string& s, double size, QFont::Weight weight, double opacity, QWidget* parent) {
    auto* label = new ui::ToneLabel(QString::fromStdString(s), opacity, parent);
    QFont f = label->font();
    // The size is rounded to whole pixels, so 10.5 gives 11.
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

Symbol::Symbol(std::string name, double size, double opacity, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), opacity_(opacity), color_(color) {
    // The square is 15 % larger than the icon size, rounded up: a size of 10 gives a side of 12.
    const int side = int(std::ceil(size * 1.15));
    setFixedSize(side, side);
}

void Symbol::setName(std::string name) {
    // The same name again skips the repaint.
    if (name == name_) return;
    name_ = std::move(name);
    update();
}

void Symbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A fixed colour is used as given. Only the palette colour, which is read at each paint, takes
    // the opacity, so a later palette change still shows.
    QColor c = color_.value_or(palette().color(QPalette::WindowText));
    if (!color_) c.setAlphaF(float(c.alphaF() * opacity_));
    ui::SymbolIcons::draw(p, QRectF(rect()), name_, c);
}

QHBoxLayout* row(int spacing) {
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

}  // namespace kelvara::app::dashboard
