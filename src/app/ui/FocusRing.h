#pragma once
// The ring a control drawn by us shows while it has the keyboard's focus,
// as macOS draws it: a band in the accent around the control's shape,
// standing 3:1 apart from what it is drawn on, and only for focus that came
// from the keyboard (Tab), not for the focus a click gives.
#include <QColor>

class QPainter;
class QPainterPath;
class QPalette;
class QRectF;
class QWidget;

namespace kelvara::ui {

// The room the ring takes outside the shape it surrounds; a control keeps
// this much between its shape and its edges, or draws the ring around a
// shape inset by it.
constexpr double kFocusRingRoom = 3;

// Whether control has the focus and it came from the keyboard.
bool showsFocusRing(const QWidget* control);
// The ring just outside shape, in the accent of palette made to stand apart
// from behind.
void drawFocusRing(QPainter& p, const QPainterPath& shape, const QPalette& palette, const QColor& behind);
// The ring around shape over the window, when control shows one.
void drawFocusRing(QPainter& p, const QPainterPath& shape, const QWidget* control);
// For a capsule that is its whole control: the ring just inside rect, when
// control shows one, standing apart from behind.
void drawFocusRingInsideCapsule(QPainter& p, const QRectF& rect, const QWidget* control, const QColor& behind);

}  // namespace kelvara::ui
