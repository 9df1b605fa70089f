/*
 * Builds the percentage-basis card once and only repaints it in sync(). The switch writes the
 * preference straight to the settings manager. The settings change then comes back through the
 * model's coalesced redraw, which calls sync and sets the switch and both readouts from the stored
 * value.
 */
#include "app/settings/BatteryPercentageCardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/model/SettingsManager.h"
#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CareFonts.h"
#include "app/ui/StringTable.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"

namespace kelvara::app {

using PercentageModel = BatteryPercentageCardModel;

BatteryPercentageCardView::BatteryPercentageCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 16, parent) {
    // No local state is changed here; the switch shows the new value once the redraw calls sync.
    switch_ = new SwitchControl([&model](bool on) { model.settingsManager().useHardwareBatteryPercentage = on; });
    column()->addWidget(
        new CareCardHeader(PercentageModel::kSymbol, PercentageModel::kSymbolTone, ui::localized(PercentageModel::kTitle), ui::localized(PercentageModel::kDescription), switch_));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Both panels start blank and neutral; titles, values and colours come from sync.
    for (auto& readout : readouts_) {
        readout.panel = new TonedPanel(Tint::clear, 8, this);
        auto* stack = new QVBoxLayout(readout.panel);
        stack->setContentsMargins(10, 10, 10, 10);
        stack->setSpacing(4);
        readout.title = new TintLabel({}, careFont::kCaption, QFont::Normal, Tint::secondary, readout.panel);
        readout.value = new TintLabel({}, 20, QFont::DemiBold, Tint::secondary, readout.panel);
        stack->addWidget(readout.title);
        stack->addWidget(readout.value);
        // Equal stretch gives the two panels the same width.
        row->addWidget(readout.panel, 1);
    }
    column()->addLayout(row);
    auto* explanation = new TintLabel(QString::fromStdString(ui::localized(PercentageModel::kExplanation)), careFont::kCaption,
                                      QFont::Normal, Tint::secondary, this);
    explanation->setWraps();
    column()->addWidget(explanation);
}

void BatteryPercentageCardView::sync(const BatteryPercentageCardState& s) {
    switch_->setOn(s.switchOn);
    // Index i pairs each state readout with the panel built at the same position; both arrays hold
    // two.
    for (std::size_t i = 0; i < readouts_.size(); ++i) {
        const auto& r = s.readouts[i];
        readouts_[i].title->setText(QString::fromStdString(r.title));
        readouts_[i].value->setText(QString::fromStdString(r.value));
        readouts_[i].value->setTone(r.valueTone());
        readouts_[i].panel->setFill(r.fillTone());
        readouts_[i].panel->setOutline(r.outlineTone());
    }
}

}  // namespace kelvara::app
