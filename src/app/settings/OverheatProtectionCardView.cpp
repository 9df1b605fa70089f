/*
 * Builds the plain heat card: a header holding the switch, a status row of dot, status text and
 * temperature, and a tinted panel with two slider rows and a segment bar. sync writes a state into
 * these widgets. Every control calls the model's functions through the BatteryCareModel captured
 * by reference, so the model must outlive the card.
 */
#include "app/settings/OverheatProtectionCardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CareFonts.h"
#include "app/settings/CareSlider.h"
#include "app/ui/StringTable.h"
#include "app/settings/DotView.h"
#include "app/settings/SegmentBar.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"

namespace kelvara::app {

using OverheatModel = OverheatProtectionCardModel;

namespace {

// A label, a slider and its value, as both threshold rows draw them.
QHBoxLayout* sliderRow(const char* label, CareSlider* slider, TintLabel* value, QWidget* parent) {
    // The row is returned unparented for the caller to add to its own layout; the title label is
    // parented to parent.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* title =
        new TintLabel(QString::fromStdString(ui::localized(label)), careFont::kCaption, QFont::Normal, Tint::secondary, parent);
    // The fixed widths of title (60) and value (40) make both slider rows start and end at the
    // same x.
    title->setFixedWidth(60);
    row->addWidget(title);
    row->addWidget(slider, 1);
    value->setFixedWidth(40);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    return row;
}

}  // namespace

OverheatProtectionCardView::OverheatProtectionCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 16, parent) {
    // Created without a parent and handed to the header, which shows it beside the title.
    switch_ = new SwitchControl([&model](bool on) { OverheatModel::setEnabled(model.chargeService(), on); });
    column()->addWidget(
        new CareCardHeader(OverheatModel::kSymbol, OverheatModel::kSymbolTone, ui::localized(OverheatModel::kTitle), ui::localized(OverheatModel::kDescription), switch_));

    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    dot_ = new DotView(8, this);
    // Starts green; sync retones it on every call.
    status_ = new TintLabel({}, careFont::kSubheadline, QFont::Normal, Tint::green, this);
    temperature_ = new TintLabel({}, careFont::kSubheadline, QFont::Normal, Tint::secondary, this);
    status->addWidget(dot_, 0, Qt::AlignVCenter);
    status->addWidget(status_, 0, Qt::AlignVCenter);
    status->addStretch(1);
    status->addWidget(temperature_, 0, Qt::AlignVCenter);
    column()->addLayout(status);

    // The panel is half-opaque control background with its own vertical layout for the slider rows
    // and bar.
    panel_ = new TonedPanel(Tone(Tint::controlBackground, 0.5), 10, this);
    auto* stack = new QVBoxLayout(panel_);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(12);
    // Moving a slider goes straight to the charge service; its stored value comes back through the
    // next sync.
    threshold_ = new CareSlider([&model](double v) { OverheatModel::thresholdMoved(model.chargeService(), v); }, panel_);
    thresholdValue_ = new TintLabel({}, careFont::kCaption, QFont::Normal, Tint::red, panel_);
    stack->addLayout(sliderRow(OverheatModel::kThresholdLabel, threshold_, thresholdValue_, panel_));
    recovery_ = new CareSlider([&model](double v) { OverheatModel::recoveryMoved(model.chargeService(), v); }, panel_);
    recoveryValue_ = new TintLabel({}, careFont::kCaption, QFont::Normal, Tint::green, panel_);
    stack->addLayout(sliderRow(OverheatModel::kRecoveryLabel, recovery_, recoveryValue_, panel_));
    bar_ = new SegmentBar(4, panel_);
    stack->addWidget(bar_);
    column()->addWidget(panel_);
}

void OverheatProtectionCardView::sync(const OverheatProtectionCardState& s) {
    // The dot and the status text share indicatorTone, so their colours always match.
    switch_->setOn(s.switchOn);
    dot_->setTone(s.indicatorTone);
    status_->setText(QString::fromStdString(s.statusText));
    status_->setTone(s.indicatorTone);
    temperature_->setText(QString::fromStdString(s.temperatureText));
    panel_->setVisible(s.showsPanel);
    // A disabled range is handed to the slider as maximum = minimum − 1, an empty range; for
    // recovery with minimum 20 that is 20 to 19.
    threshold_->show(s.threshold.minimum, s.threshold.enabled ? s.threshold.maximum : s.threshold.minimum - 1, 1,
                     s.threshold.value);
    thresholdValue_->setText(QString::fromStdString(s.threshold.valueText));
    recovery_->show(s.recovery.minimum, s.recovery.enabled ? s.recovery.maximum : s.recovery.minimum - 1, 1,
                    s.recovery.value);
    recoveryValue_->setText(QString::fromStdString(s.recovery.valueText));
    // The fixed array is copied into the vector that setCells takes.
    bar_->setCells(std::vector<Tone>(s.bar.begin(), s.bar.end()));
}

}  // namespace kelvara::app
