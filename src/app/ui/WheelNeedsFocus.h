#pragma once
// Sliders, spin boxes and drop-down menus take the mouse wheel only while
// they have the keyboard focus; otherwise the wheel scrolls the page they
// sit on, so scrolling through a settings page never changes a setting.
// Drop-down menus and spin boxes would take the focus from the wheel itself
// (Qt gives it before any filter sees the event): they are polished without
// that, and keep taking it from a click or the Tab key.
#include <QObject>

namespace kelvara::ui {

class WheelNeedsFocus final : public QObject {
public:
    // Watches every widget of the application; once is enough.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace kelvara::ui
