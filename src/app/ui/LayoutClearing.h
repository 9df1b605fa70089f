#pragma once
// Emptying a layout that is about to be filled again.
class QLayout;
class QWidget;

namespace kelvara::ui {

// Takes every item out, nested layouts too. Their widgets leave the window
// at once and are deleted once the event that led here is done (it may have
// come from one of them); keep, when given, stays in its parent untouched.
void clearLayout(QLayout* layout, QWidget* keep = nullptr);

}  // namespace kelvara::ui
