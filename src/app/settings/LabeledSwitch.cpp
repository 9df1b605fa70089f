/*
 * Lays out an optional label and a SwitchControl in one row. The toggle callback goes to the
 * switch, and show sets the switch's state and enabled flag, then repaints it.
 */
#include "app/settings/LabeledSwitch.h"

#include <QHBoxLayout>

#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"

namespace kelvara::app {

LabeledSwitch::LabeledSwitch(QWidget* label, std::function<void(bool)> onUserToggle, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // A given label is reparented here and takes the stretch; without one, a stretch pushes the
    // switch to the trailing edge.
    if (label) {
        label->setParent(this);
        row->addWidget(label, 1, Qt::AlignVCenter);
    } else {
        row->addStretch(1);
    }
    switch_ = new SwitchControl(std::move(onUserToggle), this);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

LabeledSwitch::LabeledSwitch(const std::string& text, double textSize, std::function<void(bool)> onUserToggle,
                             QWidget* parent)
    : LabeledSwitch(new TintLabel(QString::fromStdString(text), textSize, QFont::Normal, Tint::primary),
                    std::move(onUserToggle), parent) {}

void LabeledSwitch::show(bool on, bool enabled) {
    switch_->setOn(on);
    switch_->setEnabled(enabled);
    switch_->update();
}

}  // namespace kelvara::app
