/*
 * Builds the energy-management card's widgets once, then repaints them from an
 * EnergyManagementCardState in sync. The constructor wires each control straight to an action. The
 * low-power picker calls lowPowerChosen with the charge service and the settings, and the
 * high-power picker calls highPowerChosen with the settings only. The refresh button calls
 * refresh, and the background switch writes its settings flag directly. Picker rows map to
 * policies by their position in kPolicies, so the titles, the callbacks and policyIndex must all
 * keep that one order. sync only sets what is shown and calls none of the actions.
 */
#include "app/settings/EnergyManagementCardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/model/SettingsManager.h"
#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareButton.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CarePicker.h"
#include "app/settings/QtTone.h"
#include "app/ui/StringTable.h"
#include "app/settings/LabeledSwitch.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

using EnergyModel = EnergyManagementCardModel;

namespace {

// Finds the policy's row by a linear search of kPolicies, for example batteryOnly gives 2. A
// policy missing from the list falls back to row 0, which is alwaysOff.
int policyIndex(LowPowerModePolicy policy) {
    for (std::size_t i = 0; i < EnergyModel::kPolicies.size(); ++i) {
        if (EnergyModel::kPolicies[i] == policy) return int(i);
    }
    return 0;
}

// Converts the std::string to a QString and parents the label to parent; the layout it is added to
// decides where it sits.
TintLabel* energyLabel(const std::string& t, double size, QFont::Weight weight, Tone tone, QWidget* parent) {
    return new TintLabel(QString::fromStdString(t), size, weight, tone, parent);
}

}  // namespace

EnergyManagementCardView::EnergyManagementCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 16, parent) {
    column()->addWidget(new CareCardHeader(EnergyModel::kSymbol, EnergyModel::kSymbolTone, ui::localized(EnergyModel::kTitle), ui::localized(EnergyModel::kDescription)));
    // The titles are built in kPolicies order, so row i of either picker stands for kPolicies[i];
    // both pickers share this one list.
    std::vector<std::string> titles;
    for (auto policy : EnergyModel::kPolicies) titles.push_back(EnergyModel::policyTitle(policy));

    auto* lowRow = new QHBoxLayout;
    lowRow->addWidget(energyLabel(ui::localized(EnergyModel::kLowPowerLabel), 13, QFont::Medium, Tint::primary, this));
    lowRow->addStretch(1);
    lowPower_ = new CarePicker(
        titles,
        [&model](int i) {
            EnergyModel::lowPowerChosen(model.chargeService(), model.settingsManager(), EnergyModel::kPolicies[std::size_t(i)]);
        },
        this);
    lowPower_->setFixedWidth(EnergyModel::kPickerWidth);
    lowRow->addWidget(lowPower_);
    column()->addLayout(lowRow);

    auto* highRow = new QHBoxLayout;
    highRow->addWidget(energyLabel(ui::localized(EnergyModel::kHighPowerLabel), 13, QFont::Medium, Tint::primary, this));
    highRow->addStretch(1);
    highPower_ = new CarePicker(
        titles, [&model](int i) { EnergyModel::highPowerChosen(model.settingsManager(), EnergyModel::kPolicies[std::size_t(i)]); }, this);
    highPower_->setFixedWidth(EnergyModel::kPickerWidth);
    highRow->addWidget(highPower_);
    column()->addLayout(highRow);

    // A container widget holds the symbol and the text so that sync can hide or show the whole
    // line with one call.
    highPowerLine_ = new QWidget(this);
    auto* line = new QHBoxLayout(highPowerLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new ui::SymbolView(EnergyModel::kHighPowerSymbol, 11, toInk(Tint::orange), QSize(13, 13), highPowerLine_));
    auto* lineText = energyLabel(ui::localized(EnergyModel::kHighPowerLine), 11, QFont::Normal, Tint::secondary, highPowerLine_);
    lineText->setWraps();
    line->addWidget(lineText, 1);
    column()->addWidget(highPowerLine_);
    auto* note = energyLabel(ui::localized(EnergyModel::kPoliciesNote), 11, QFont::Normal, Tint::secondary, this);
    note->setWraps();
    column()->addWidget(note);

    auto* box = new TonedPanel(Tone(Tint::controlBackground, 0.5), 10, this);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(10);
    // Starts empty; sync fills the text and hides the label when the state carries no message.
    message_ = energyLabel({}, 11, QFont::Normal, Tint::orange, box);
    message_->setWraps();
    boxColumn->addWidget(message_);
    CareButtonStyle refreshStyle;
    refreshStyle.textSize = 11;
    refreshStyle.weight = QFont::Normal;
    refreshStyle.fill = Tone(Tint::primary, 0.08);
    refreshStyle.radius = 5;
    refreshStyle.padding = {8, 3, 8, 3};
    refresh_ = new CareButton(ui::localized(EnergyModel::kRefreshButton), refreshStyle, box);
    // refresh_ is the context object, so the connection ends when the button is destroyed. The
    // lambda still needs model to be alive.
    QObject::connect(refresh_, &QAbstractButton::clicked, refresh_, [&model] { EnergyModel::refresh(model.chargeService()); });
    boxColumn->addWidget(refresh_, 0, Qt::AlignLeft);
    // The badge sits inside the status box under the refresh button, and sync toggles it from
    // showsLowPowerBadge.
    badge_ = new TonedPanel(Tone(Tint::green, 0.1), 6, box);
    auto* badgeRow = new QHBoxLayout(badge_);
    badgeRow->setContentsMargins(8, 8, 8, 8);
    badgeRow->setSpacing(6);
    badgeRow->addWidget(new ui::SymbolView(EnergyModel::kLowPowerBadgeSymbol, 11, toInk(Tint::green), QSize(13, 13), badge_));
    badgeRow->addWidget(energyLabel(ui::localized(EnergyModel::kLowPowerBadge), 11, QFont::Normal, Tint::green, badge_));
    badgeRow->addStretch(1);
    boxColumn->addWidget(badge_);
    column()->addWidget(box);

    // Created without a parent; the LabeledSwitch constructor reparents it to itself.
    auto* label = new QWidget;
    auto* labelColumn = new QVBoxLayout(label);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(2);
    labelColumn->addWidget(energyLabel(ui::localized(EnergyModel::kBackgroundTitle), 12, QFont::Normal, Tint::primary, label));
    auto* backgroundNote = energyLabel(ui::localized(EnergyModel::kBackgroundNote), 10, QFont::Normal, Tint::secondary, label);
    backgroundNote->setWraps();
    labelColumn->addWidget(backgroundNote);
    background_ = new LabeledSwitch(
        label, [&model](bool on) { model.settingsManager().backgroundDashboardRefresh = on; }, this);
    column()->addWidget(background_);

    auto* readout = new QVBoxLayout;
    readout->setSpacing(8);
    // Each row holds a symbol, a title, a stretch and a value, so the values line up at the
    // trailing edge.
    const auto readoutRow = [this, readout](const char* symbol, TintLabel* title, TintLabel* value) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new ui::SymbolView(symbol, 12, toInk(Tint::secondary), QSize(14, 14), this));
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(value);
        readout->addLayout(row);
    };
    power_ = energyLabel({}, 12, QFont::Medium, Tint::primary, this);
    readoutRow("info.circle", energyLabel(ui::localized(EnergyModel::kPowerLabel), 12, QFont::Normal, Tint::secondary, this), power_);
    // The time row's title is empty here because its wording comes from state.timeLabel on each
    // sync.
    timeLabel_ = energyLabel({}, 12, QFont::Normal, Tint::secondary, this);
    time_ = energyLabel({}, 12, QFont::Medium, Tint::primary, this);
    readoutRow("clock", timeLabel_, time_);
    column()->addLayout(readout);
}

void EnergyManagementCardView::sync(const EnergyManagementCardState& s) {
    // Only the low-power picker also takes an enabled flag from the state.
    lowPower_->show(policyIndex(s.lowPowerPolicy), s.lowPowerPickerEnabled);
    highPower_->show(policyIndex(s.highPowerPolicy));
    highPowerLine_->setVisible(s.showsHighPowerLine);
    // Visibility follows has_value, and the text falls back to empty, so a hidden label keeps no
    // stale message.
    message_->setVisible(s.message.has_value());
    message_->setText(QString::fromStdString(s.message.value_or("")));
    badge_->setVisible(s.showsLowPowerBadge);
    background_->show(s.backgroundRefresh);
    power_->setText(QString::fromStdString(s.powerStatusText));
    timeLabel_->setText(QString::fromStdString(s.timeLabel));
    time_->setText(QString::fromStdString(s.timeText));
}

}  // namespace kelvara::app
