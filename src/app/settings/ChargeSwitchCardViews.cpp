/*
 * Builds the below-80 card and the auto-discharge card and updates them from state. Each switch
 * calls its ChargeService setter through the model directly, and each sync sets the switch from
 * the state the engine publishes. The below-80 card places its switch and its badge side by side
 * in one trailing widget and lets sync choose which of the two shows.
 */
#include "app/settings/ChargeSwitchCardViews.h"

#include <QHBoxLayout>

#include "app/charge/ChargeService.h"
#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CareFonts.h"
#include "app/ui/StringTable.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"

namespace kelvara::app {

using SwitchesModel = ChargeSwitchCardsModel;

namespace {

// A wrapping, secondary-tint explanation label, used by both cards.
TintLabel* note(const std::string& text, QWidget* parent) {
    auto* label = new TintLabel(QString::fromStdString(text), careFont::kSubheadline, QFont::Normal, Tint::secondary,
                                parent);
    label->setWraps();
    return label;
}

}  // namespace

ChargeLimitBelow80CardView::ChargeLimitBelow80CardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 12, parent) {
    // The row has zero margins so the switch or the badge sits flush in the header's trailing
    // slot.
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    // The model is captured by reference, so it must outlive the card.
    switch_ = new SwitchControl([&model](bool on) { model.chargeService().setAllowChargeLimitsBelow80(on); });
    badge_ = new TonedPanel(Tone(Tint::secondary, 0.12), 6);
    auto* badgeRow = new QHBoxLayout(badge_);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    badgeRow->addWidget(new TintLabel(QString::fromStdString(ui::localized(SwitchesModel::kBadge)), careFont::kCaption, QFont::Normal,
                                      Tint::secondary, badge_));
    row->addWidget(switch_);
    row->addWidget(badge_);
    column()->addWidget(new CareCardHeader(SwitchesModel::kBelow80Symbol, SwitchesModel::kBelow80Tone, ui::localized(SwitchesModel::kBelow80Title), {}, trailing));
    // Starts empty; sync fills it with either the native note or the caution note.
    note_ = note({}, this);
    column()->addWidget(note_);
}

void ChargeLimitBelow80CardView::sync(const ChargeLimitBelow80CardState& s) {
    // Exactly one of the two is visible: the badge where showsBadge holds, otherwise the switch.
    switch_->setVisible(!s.showsBadge);
    badge_->setVisible(s.showsBadge);
    switch_->setOn(s.switchOn);
    note_->setText(QString::fromStdString(s.note));
}

AutoDischargeCardView::AutoDischargeCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 12, parent) {
    switch_ = new SwitchControl([&model](bool on) { model.chargeService().setAutoDischarge(on); });
    column()->addWidget(new CareCardHeader(SwitchesModel::kAutoDischargeSymbol, SwitchesModel::kAutoDischargeTone,
                                           ui::localized(SwitchesModel::kAutoDischargeTitle), {}, switch_));
    // A fixed note set once here; sync only moves the switch.
    column()->addWidget(note(ui::localized(SwitchesModel::kAutoDischargeNote), this));
}

void AutoDischargeCardView::sync(bool on) { switch_->setOn(on); }

}  // namespace kelvara::app
