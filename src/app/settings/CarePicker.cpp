/*
 * A combo box filled once with labels; only user choices, delivered through activated, reach the
 * callback, while show sets the choice and enabled state without reporting.
 */
#include "app/settings/CarePicker.h"

namespace kelvara::app {

CarePicker::CarePicker(const std::vector<std::string>& labels, std::function<void(int)> onUserChoice, QWidget* parent)
    : QComboBox(parent), onUserChoice_(std::move(onUserChoice)) {
    for (const auto& label : labels) addItem(QString::fromStdString(label));
    // activated comes from the user only, never from setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // An empty callback leaves user choices unreported.
        if (onUserChoice_) onUserChoice_(index);
    });
}

void CarePicker::show(int index, bool enabled) {
    // The index is set only when it differs, so repeated syncs with the same choice leave the box
    // untouched.
    if (currentIndex() != index) setCurrentIndex(index);
    setEnabled(enabled);
}

}  // namespace kelvara::app
