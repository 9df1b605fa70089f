/*
 * Paints the flip dock pill from a FlipDockContent, which updateBattery recomputes through
 * FlipDockModel before each repaint. Left-button presses and releases, and every mouse move, go to
 * FlipDockGestures as widget-local points. Edit mode changes only the drawing, adding a dashed
 * blue border inside the body.
 */
#include "app/shell/FlipDockContentView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/SymbolIcons.h"

namespace kelvara::app {

namespace {

// No tint gives the label's near-white colour. The final return only covers a value outside the
// three enumerators.
QColor tintColor(const std::optional<FlipDockTint>& tint) {
    if (!tint) return QColor(245, 245, 247);
    switch (*tint) {
        case FlipDockTint::green: return QColor(52, 199, 89);
        case FlipDockTint::red: return QColor(255, 59, 48);
        case FlipDockTint::orange: return QColor(255, 149, 0);
    }
    return {};
}

// Widget-local positions, x right and y down, which is the frame the gestures' translations use.
ui::Point point(const QMouseEvent* event) { return {event->position().x(), event->position().y()}; }

}  // namespace

FlipDockContentView::FlipDockContentView(Executor& main, QWidget* parent) : QWidget(parent), gestures_(main) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void FlipDockContentView::updateBattery(double percentage, bool isCharging, bool showsPercentage) {
    content_ = FlipDockModel::content(percentage, isCharging, showsPercentage);
    update();
}

void FlipDockContentView::setEditing(bool editing) {
    isEditing_ = editing;
    update();
}

void FlipDockContentView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect());
    // The HUD material: a dark translucent fill.
    QPainterPath shape;
    shape.addRoundedRect(body, 18, 18);
    p.fillPath(shape, QColor(28, 28, 30, 215));
    // The 22 × 22 symbol sits at x 10, centred vertically: in the 36-point pill its top is at y 7.
    ui::SymbolIcons::draw(p, QRectF(10, (height() - 22) / 2.0, 22, 22), content_.symbol, tintColor(content_.tint));
    if (!content_.textHidden) {
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(QColor(245, 245, 247));
        // The text spans from x 36 to 10 points from the right edge: 34 points wide in an 80-point
        // pill.
        p.drawText(QRectF(36, 0, width() - 36 - 10, height()), Qt::AlignCenter, QString::fromStdString(content_.text));
    }
    if (isEditing_) {
        QPen dashed(QColor(0, 122, 255), 2);
        dashed.setDashPattern({2, 2});  // 4 on, 4 off at a width of 2
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        // Inset by 2 with radius 16 so the dashes follow the body's radius-18 outline.
        p.drawRoundedRect(body.adjusted(2, 2, -2, -2), 16, 16);
    }
}

void FlipDockContentView::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts or ends a gesture. Moves always pass through, and the gestures
    // ignore them unless a press is active.
    if (event->button() == Qt::LeftButton) gestures_.pressed(point(event));
}

void FlipDockContentView::mouseMoveEvent(QMouseEvent* event) { gestures_.moved(point(event)); }

void FlipDockContentView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) gestures_.released(point(event));
}

}  // namespace kelvara::app
