/*
 * Builds a title-and-explanation row with a switch whose state is read from and written to a
 * BoolBinding; the switch is set from the binding's getter at construction and again after each
 * toggle.
 */
#include "app/settings/ToggleRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"

namespace kelvara::app {

ToggleRow::ToggleRow(const std::string& title, const std::string& subtitle, BoolBinding isOn, QWidget* parent)
    : QWidget(parent), isOn_(std::move(isOn)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    row->setSpacing(kSpacing);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    title_ = new TintLabel(QString::fromStdString(title), kTitleSize, QFont::Medium, Tint::primary, this);
    subtitle_ = new TintLabel(QString::fromStdString(subtitle), kSubtitleSize, QFont::Normal, Tint::secondary, this);
    subtitle_->setWraps();
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);

    switch_ = new SwitchControl(
        [this](bool on) {
            // After writing, the switch is set from the getter again, so it shows the value the
            // binding kept rather than the one that was clicked.
            if (isOn_.set) isOn_.set(on);
            sync();
        },
        this);
    // Top alignment keeps the switch level with the title while the subtitle wraps onto more lines
    // below it.
    row->addWidget(switch_, 0, Qt::AlignTop);
    sync();
}

void ToggleRow::sync() {
    // Without a getter, the switch is left as it is.
    if (isOn_.get) switch_->setOn(isOn_.get());
}

}  // namespace kelvara::app
