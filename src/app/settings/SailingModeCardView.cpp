/*
 * Builds the sailing card's widgets once and repaints them from a SailingModeCardState on each
 * sync. The header carries the on/off switch, and a status row holds the phase dot and text. A
 * toned panel holds the difference slider, its value, the target text and the range bar. The
 * switch and slider callbacks go straight to SailingModeCardModel against the model's
 * ChargeService; the widgets change again only when the next state arrives through sync.
 */
#include "app/settings/SailingModeCardView.h"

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

using SailingModel = SailingModeCardModel;

SailingModeCardView::SailingModeCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 16, parent) {
    // Both callbacks capture the model by reference, so the model has to outlive this card.
    switch_ = new SwitchControl([&model](bool on) { SailingModel::setEnabled(model.chargeService(), on); });
    column()->addWidget(new CareCardHeader(SailingModel::kSymbol, SailingModel::kSymbolTone, ui::localized(SailingModel::kTitle), ui::localized(SailingModel::kDescription),
                                           switch_, SailingModel::kSymbolSize));

    // Kept as one widget so sync can hide the dot and the text together while sailing mode is off.
    statusRow_ = new QWidget(this);
    auto* status = new QHBoxLayout(statusRow_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    dot_ = new DotView(8, statusRow_);
    status_ = new TintLabel({}, careFont::kSubheadline, QFont::Normal, Tint::secondary, statusRow_);
    status->addWidget(dot_, 0, Qt::AlignVCenter);
    status->addWidget(status_, 0, Qt::AlignVCenter);
    status->addStretch(1);
    column()->addWidget(statusRow_);

    auto* panel = new TonedPanel(Tone(Tint::controlBackground, 0.5), 10, this);
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(12);
    auto* range = new QHBoxLayout;
    range->setSpacing(10);
    range->addWidget(new TintLabel(QString::fromStdString(ui::localized(SailingModel::kDifferenceLabel)), careFont::kSubheadline,
                                   QFont::Normal, Tint::primary, panel));
    slider_ = new CareSlider([&model](double v) { SailingModel::differenceChanged(model.chargeService(), v); }, panel);
    // Fixed widths for the slider and the value label keep the target text from shifting as the
    // number's width changes, e.g. from "5 %" to "30 %".
    slider_->setFixedWidth(110);
    range->addWidget(slider_);
    difference_ = new TintLabel({}, careFont::kSubheadline, QFont::DemiBold, Tint::primary, panel);
    difference_->setFixedWidth(44);
    range->addWidget(difference_);
    target_ = new TintLabel({}, careFont::kSubheadline, QFont::Normal, Tint::secondary, panel);
    range->addWidget(target_);
    range->addStretch(1);
    stack->addLayout(range);
    // A bar 4 pixels high that stretches across the panel's width.
    bar_ = new SegmentBar(4, panel);
    stack->addWidget(bar_);
    column()->addWidget(panel);
}

void SailingModeCardView::sync(const SailingModeCardState& s) {
    switch_->setOn(s.switchOn);
    statusRow_->setVisible(s.showsStatus);
    dot_->setTone(s.dotTone);
    status_->setText(QString::fromStdString(s.statusText));
    status_->setTone(s.statusTone);
    // The 1…30 range is passed on every sync, together with the clamped value.
    slider_->show(SailingModel::kSliderMinimum, SailingModel::kSliderMaximum, 1, s.sliderValue);
    difference_->setText(QString::fromStdString(s.differenceText));
    target_->setText(QString::fromStdString(s.targetText));
    // Copied into a vector each time; SegmentBar skips repainting when the cells are unchanged.
    bar_->setCells(std::vector<Tone>(s.bar.begin(), s.bar.end()));
}

}  // namespace kelvara::app
