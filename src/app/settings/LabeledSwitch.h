#pragma once
// A small switch with its text label at the leading edge and the switch at
// the trailing edge: the sleep and energy cards' setting switches.
#include <QWidget>
#include <functional>
#include <string>

namespace kelvara::app {

class SwitchControl;
class TintLabel;

class LabeledSwitch final : public QWidget {
public:
    // label may be null when the caller puts its own label widget in front.
    LabeledSwitch(QWidget* label, std::function<void(bool)> onUserToggle, QWidget* parent = nullptr);
    LabeledSwitch(const std::string& text, double textSize, std::function<void(bool)> onUserToggle,
                  QWidget* parent = nullptr);

    void show(bool on, bool enabled = true);
    SwitchControl* toggle() const { return switch_; }

private:
    SwitchControl* switch_;
};

}  // namespace kelvara::app
