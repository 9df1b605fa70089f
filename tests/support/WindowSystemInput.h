#pragma once
// Input delivered the way the window system delivers it: through Qt's
// window-system queue to the window, so that Qt's own steps run first (the
// widget under the pointer is found, a control with Qt::WheelFocus takes
// the focus) and only then do event filters and widgets see the event. A
// widget given the event with sendEvent skips those steps.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace kelvara::test_support {

// The point of window's own coordinates at the centre of widget.
inline QPointF centreInWindow(const QWidget& widget) {
    return QPointF(widget.mapTo(widget.window(), widget.rect().center()));
}

// One notch of a mouse wheel over the centre of widget: dy 120 scrolls
// up, -120 down. Returns once the event has been handled.
inline void wheelOver(QWidget& widget, int dy) {
    QWidget* top = widget.window();
    const QPointF at = centreInWindow(widget);
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), at, QPointF(top->mapToGlobal(at.toPoint())), QPoint(),
                                             QPoint(0, dy));
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

// A left click at the centre of widget: pressed and released there.
inline void clickOn(QWidget& widget) {
    QWidget* top = widget.window();
    const QPointF at = centreInWindow(widget);
    const QPointF global(top->mapToGlobal(at.toPoint()));
    QWindowSystemInterface::handleMouseEvent(top->windowHandle(), at, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(top->windowHandle(), at, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

// A key pressed and released in window, received by its focus widget as
// on a display (a dialog's default button and its escape button included).
inline void keyClick(QWidget& window, Qt::Key key) {
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWindowSystemInterface::handleKeyEvent(window.window()->windowHandle(), type, key, Qt::NoModifier);
    }
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
}

}  // namespace kelvara::test_support
