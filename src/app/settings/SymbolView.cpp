/*
 * Paints one named symbol square, sized by glyphSize_, centred in the widget's fixed box in the
 * colour its Tone gives under the current palette; the setters repaint only when the value really
 * changes.
 */
#include "app/settings/SymbolView.h"

#include <QPainter>

#include "app/settings/QtTone.h"
#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

SymbolView::SymbolView(std::string name, double glyphSize, Tone tone, QSize box, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), glyphSize_(glyphSize), tone_(tone) {
    setFixedSize(box);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    update();
}

void SymbolView::setTone(Tone tone) {
    if (tone == tone_) return;
    tone_ = tone;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The square's centre is moved to the box's centre, so a glyph larger than the box spills
    // evenly on every side.
    const QRectF glyph(QPointF(0, 0), QSizeF(glyphSize_, glyphSize_));
    ui::SymbolIcons::draw(p, glyph.translated(QRectF(rect()).center() - glyph.center()), name_,
                          toQColor(tone_, palette()));
}

}  // namespace kelvara::app
