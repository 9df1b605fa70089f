/*
 * Builds the high-usage card: a segmented threshold picker and two switches that write their
 * SettingsManager fields directly, then either a fixed text or a live HighUsageList. Without a
 * HighPowerAppService it shows the measuring text and subscribes to nothing. With the service it
 * feeds the list from topApps and hasMeasurement, and feeds it again on each change of either.
 * sync only moves the picker and the switches to the state.
 */
#include "app/settings/HighUsageSettingsCardView.h"

#include <QFrame>
#include <QVBoxLayout>

#include "app/energy/HighPowerAppService.h"
#include "app/model/SettingsManager.h"
#include "app/panel/HighUsageList.h"
#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareCardHeader.h"
#include "app/ui/StringTable.h"
#include "app/settings/LabeledSwitch.h"
#include "app/settings/SegmentedPicker.h"
#include "app/settings/TintLabel.h"

namespace kelvara::app {

using HighUsageModel = HighUsageSettingsCardModel;

HighUsageSettingsCardView::HighUsageSettingsCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::outlined, 14, parent) {
    column()->addWidget(new CareCardHeader(HighUsageModel::kSymbol, HighUsageModel::kSymbolTone, ui::localized(HighUsageModel::kTitle), ui::localized(HighUsageModel::kDescription)));
    auto& settings = model.settingsManager();

    auto* block = new QVBoxLayout;
    block->setSpacing(6);
    block->addWidget(
        new TintLabel(QString::fromStdString(ui::localized(HighUsageModel::kThresholdHeading)), 12, QFont::Medium, Tint::primary, this));
    std::vector<std::string> labels;
    for (const auto& segment : HighUsageModel::kSegments) labels.emplace_back(segment.label);
    threshold_ = new SegmentedPicker(
        labels, [&settings](int i) { settings.appsEnergyThreshold = HighUsageModel::kSegments[std::size_t(i)].threshold; }, this);
    block->addWidget(threshold_);
    auto* note =
        new TintLabel(QString::fromStdString(ui::localized(HighUsageModel::kThresholdNote)), 11, QFont::Normal, Tint::secondary, this);
    note->setWraps();
    block->addWidget(note);
    column()->addLayout(block);

    processes_ = new LabeledSwitch(ui::localized(HighUsageModel::kShowProcesses), 13,
                                   [&settings](bool on) { settings.showProcessesInHighUsage = on; }, this);
    column()->addWidget(processes_);
    popover_ = new LabeledSwitch(ui::localized(HighUsageModel::kShowInPopover), 13,
                                 [&settings](bool on) { settings.showHighUsageInPopover = on; }, this);
    column()->addWidget(popover_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet("color: rgba(128,128,128,60);");
    column()->addWidget(divider);
    auto* service = model.highPowerAppService();
    // This early return leaves apps_ null and subscriptions_ empty; only list_ is set.
    if (!service) {
        // Without the energy service the list has no measurement yet.
        list_ = new TintLabel(QString::fromUtf8(HighUsageModel::emptyListText(false)), 11, QFont::Normal, Tint::secondary, this);
        column()->addWidget(list_);
        return;
    }
    apps_ = new HighUsageList(HighUsageModel::kListLimit, false, this);
    column()->addWidget(apps_);
    // A change is delivered before it is stored: take the new value from the delivery.
    subscriptions_.push_back(service->topApps.observeChanges(
        [this, service](const std::vector<HighPowerApp>& apps) { apps_->setInput(apps, !service->hasMeasurement()); }));
    subscriptions_.push_back(service->hasMeasurement.observeChanges(
        [this, service](bool measured) { apps_->setInput(service->topApps(), !measured); }));
    // The first feed shows the current values before any change is delivered.
    apps_->setInput(service->topApps(), !service->hasMeasurement());
}

void HighUsageSettingsCardView::sync(const HighUsageSettingsCardState& s) {
    for (std::size_t i = 0; i < HighUsageModel::kSegments.size(); ++i) {
        // A threshold missing from kSegments leaves the picker where it was.
        if (HighUsageModel::kSegments[i].threshold == s.threshold) threshold_->show(int(i));
    }
    processes_->show(s.showProcesses);
    popover_->show(s.showInPopover);
}

}  // namespace kelvara::app
