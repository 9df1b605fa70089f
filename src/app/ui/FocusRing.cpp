#include "app/ui/FocusRing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QWidget>

#include "app/ui/Contrast.h"

namespace kelvara::ui {

namespace {

// A hair of what lies behind between the shape and the ring, so that the
// ring reads even around a shape filled with the accent.
constexpr double kGap = 1;

// shape and the band of width around it.
QPainterPath grown(const QPainterPath& shape, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(2 * width);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(shape).united(shape);
}

}  // namespace

bool showsFocusRing(const QWidget* control) {
    // Qt sets the flag on a window whose focus moved by Tab or a shortcut.
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusRing(QPainter& p, const QPainterPath& shape, const QPalette& palette, const QColor& behind) {
    const QPainterPath ring = grown(shape, kFocusRingRoom).subtracted(grown(shape, kGap));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(1);
    p.fillPath(ring, markColorOn(palette.color(QPalette::Highlight), behind));
    p.restore();
}

void drawFocusRing(QPainter& p, const QPainterPath& shape, const QWidget* control) {
    if (!showsFocusRing(control)) return;
    drawFocusRing(p, shape, control->palette(), control->palette().color(QPalette::Window));
}

void drawFocusRingInsideCapsule(QPainter& p, const QRectF& rect, const QWidget* control, const QColor& behind) {
    if (!showsFocusRing(control)) return;
    const QRectF ringed = rect.adjusted(kFocusRingRoom, kFocusRingRoom, -kFocusRingRoom, -kFocusRingRoom);
    QPainterPath shape;
    shape.addRoundedRect(ringed, ringed.height() / 2, ringed.height() / 2);
    drawFocusRing(p, shape, control->palette(), behind);
}

}  // namespace kelvara::ui
