#include "app/settings/SwitchControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvara::app {

SwitchControl::SwitchControl(std::function<void(bool)> onUserToggle, QWidget* parent)
    : QWidget(parent), onUserToggle_(std::move(onUserToggle)) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SwitchControl::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void SwitchControl::click() {
    if (!isEnabled()) return;
    if (onUserToggle_) onUserToggle_(!on_);
}

void SwitchControl::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void SwitchControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void SwitchControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = on_ ? palette().color(QPalette::Highlight) : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 26));
    p.setPen(on_ ? Qt::NoPen : QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 30), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 2;
    const double x = on_ ? track.right() - 1 - knob : track.left() + 1;
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
}

}  // namespace kelvara::app
