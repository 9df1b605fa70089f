/*
 * Draws a two-state switch with room for a focus ring around its track and turns mouse clicks and
 * the space key into requests through onUserToggle_. setOn is the only way the drawn value
 * changes, so the owner must call it with the accepted value after each request.
 */
#include "app/settings/SwitchControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/Contrast.h"
#include "app/ui/FocusRing.h"

namespace kelvara::app {

SwitchControl::SwitchControl(std::function<void(bool)> onUserToggle, QWidget* parent)
    : QWidget(parent), onUserToggle_(std::move(onUserToggle)) {
    constexpr int room = int(ui::kFocusRingRoom);
    // With the focus-ring room on each side the widget is larger than the 32 by 18 track.
    setFixedSize(kWidth + 2 * room, kHeight + 2 * room);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SwitchControl::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void SwitchControl::click() {
    // A disabled switch sends no request, whether clicked, pressed or driven by click() directly.
    if (!isEnabled()) return;
    if (onUserToggle_) onUserToggle_(!on_);
}

void SwitchControl::mousePressEvent(QMouseEvent* event) {
    // Remembers whether this press was a left press on the switch, so a release that began
    // elsewhere does not count.
    pressed_ = event->button() == Qt::LeftButton;
}

void SwitchControl::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared on every release so one press leads to at most one request.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void SwitchControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        click();
        return;
    }
    // Other keys go to the base class, so focus navigation and shortcuts still work.
    QWidget::keyPressEvent(event);
}

void SwitchControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    // Off, the track's outline reads against the window; on, its fill does.
    const auto colors = ui::ControlColors::of(palette());
    const double room = ui::kFocusRingRoom;
    // The extra half pixel centres the one-pixel outline on whole pixels; the track ends up one
    // pixel smaller than kWidth by kHeight, 31 by 17.
    const QRectF track = QRectF(rect()).adjusted(room + 0.5, room + 0.5, -room - 0.5, -room - 0.5);
    p.setPen(on_ ? Qt::NoPen : QPen(colors.track, 1));
    p.setBrush(on_ ? colors.trackFill : colors.segmentBackground);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob leaves one pixel above and below, so on a 17-pixel track it is 15 across, at one
    // pixel from the left end when off and from the right end when on.
    const double knob = track.height() - 2;
    const double x = on_ ? track.right() - 1 - knob : track.left() + 1;
    p.setPen(on_ ? QPen(QColor(0, 0, 0, 40), 0.5) : QPen(colors.track, 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
    QPainterPath shape;
    // The ring follows the track grown back by half a pixel, the full 32 by 18 shape with radius
    // 9.
    shape.addRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), kHeight / 2.0, kHeight / 2.0);
    ui::drawFocusRing(p, shape, this);
}

}  // namespace kelvara::app
