#pragma once
// A dialog, sheet or menu opened from a window takes that window's palette
// and font, and follows them when they change: the appearance the user chose
// for the window, not the system's.
class QWidget;

namespace kelvara::ui {

void followParentAppearance(QWidget* window);

}  // namespace kelvara::ui
