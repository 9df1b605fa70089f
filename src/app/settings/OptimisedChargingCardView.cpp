/*
 * Builds the outlined card as a column of header, switch row, orange message and secondary status
 * line. sync copies a state into these widgets and hides each label whose text is absent.
 */
#include "app/settings/OptimisedChargingCardView.h"

#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareCardHeader.h"
#include "app/ui/StringTable.h"
#include "app/settings/LabeledSwitch.h"
#include "app/settings/TintLabel.h"

namespace kelvara::app {

using OptimisedModel = OptimisedChargingCardModel;

OptimisedChargingCardView::OptimisedChargingCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::outlined, 12, parent) {
    column()->addWidget(new CareCardHeader(OptimisedModel::kSymbol, OptimisedModel::kSymbolTone, ui::localized(OptimisedModel::kTitle), ui::localized(OptimisedModel::kDescription)));
    auto* label = new TintLabel(QString::fromStdString(ui::localized(OptimisedModel::kSwitchLabel)), 13, QFont::Medium, Tint::primary);
    switch_ = new LabeledSwitch(
        label,
        [&model](bool disabled) {
            OptimisedModel::switchFlipped(model.chargeService(), model.settingsManager(), disabled);
        },
        this);
    column()->addWidget(switch_);
    // Both labels start empty; sync decides their text and visibility.
    message_ = new TintLabel({}, 11, QFont::Normal, Tint::orange, this);
    // Only the message wraps; the status line stays on one line.
    message_->setWraps();
    column()->addWidget(message_);
    status_ = new TintLabel({}, 11, QFont::Normal, Tint::secondary, this);
    column()->addWidget(status_);
}

void OptimisedChargingCardView::sync(const OptimisedChargingCardState& s) {
    switch_->show(s.switchOn, s.switchEnabled);
    message_->setVisible(s.message.has_value());
    // An absent message still clears the text, so no stale message shows when the label becomes
    // visible again.
    message_->setText(QString::fromStdString(s.message.value_or("")));
    status_->setVisible(s.statusLine.has_value());
    // Same rule as the message: hidden and emptied when no status line is given.
    status_->setText(QString::fromStdString(s.statusLine.value_or("")));
}

}  // namespace kelvara::app
