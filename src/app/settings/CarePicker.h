#pragma once
// A drop-down menu whose choices are reported only when the user makes
// them; showing the published choice reports nothing.
#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

namespace kelvara::app {

class CarePicker final : public QComboBox {
public:
    CarePicker(const std::vector<std::string>& labels, std::function<void(int)> onUserChoice, QWidget* parent = nullptr);

    void show(int index, bool enabled = true);

private:
    std::function<void(int)> onUserChoice_;
};

}  // namespace kelvara::app
