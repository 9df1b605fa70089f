/*
 * Builds the charge-limit card's widgets once and updates them from a ChargeLimitCardState in
 * sync. The constructor wires the slider and the calibrate button straight to the ChargeService
 * reached through the BatteryCareModel, so the card holds no limit of its own. sync is the only
 * step that applies state. The warning panel holds the warning text, the calibrate button and the
 * adapter hint, so hiding the panel hides all three.
 */
#include "app/settings/ChargeLimitCardView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareButton.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CareFonts.h"
#include "app/settings/CareSlider.h"
#include "app/settings/QtTone.h"
#include "app/ui/StringTable.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

using LimitModel = ChargeLimitCardModel;

ChargeLimitCardView::ChargeLimitCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 12, parent) {
    headline_ = new TintLabel({}, careFont::kHeadline, careFont::kHeadlineWeight, Tint::accent);
    column()->addWidget(new CareCardHeader(LimitModel::kSymbol, LimitModel::kSymbolTone, ui::localized(LimitModel::kTitle), {}, headline_));
    // The lambda reaches the model by reference, so the BatteryCareModel must outlive the card.
    slider_ = new CareSlider([&model](double v) { LimitModel::sliderMoved(model.chargeService(), v); }, this);
    column()->addWidget(slider_);
    auto* explanation =
        new TintLabel(QString::fromStdString(ui::localized(LimitModel::kExplanation)), careFont::kSubheadline, QFont::Normal,
                      Tint::secondary, this);
    explanation->setWraps();
    column()->addWidget(explanation);

    // Every widget added from here on is a child of this panel, so its visibility decides theirs.
    warning_ = new TonedPanel(Tone(Tint::orange, 0.12), 8, this);
    auto* row = new QHBoxLayout(warning_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto* symbol = new ui::SymbolView(LimitModel::kWarningSymbol, 12, toInk(Tint::orange), QSize(13, 14), warning_);
    symbol->setContentsMargins(0, 1, 0, 0);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    warningText_ = new TintLabel({}, careFont::kCaption, QFont::Normal, Tint::secondary, warning_);
    warningText_->setWraps();
    texts->addWidget(warningText_);
    CareButtonStyle style;
    style.symbol = LimitModel::kCalibrateSymbol;
    style.symbolSize = 10;
    style.textSize = 11;
    style.foreground = Tint::white;
    style.fill = Tint::purple;
    style.radius = 6;
    style.padding = {10, 5, 10, 5};
    calibrate_ = new CareButton(ui::localized(LimitModel::kCalibrateTitle), style, warning_);
    // With the button as the context object, the connection ends when the button is destroyed.
    QObject::connect(calibrate_, &QAbstractButton::clicked, calibrate_,
                     [&model] { LimitModel::calibrate(model.chargeService()); });
    texts->addWidget(calibrate_, 0, Qt::AlignLeft);
    adapterHint_ = new TintLabel(QString::fromStdString(ui::localized(LimitModel::kAdapterHint)), careFont::kCaption2,
                                 QFont::Normal, Tint::secondary, warning_);
    texts->addWidget(adapterHint_);
    row->addLayout(texts, 1);
    column()->addWidget(warning_);
}

void ChargeLimitCardView::sync(const ChargeLimitCardState& s) {
    headline_->setText(QString::fromStdString(s.headline));
    // Step 1 over sliderMinimum to 100. make has already clamped the value into that range.
    slider_->show(s.sliderMinimum, LimitModel::kSliderMaximum, 1, s.sliderValue);
    // The calibrate button is only reachable while the limit sits under the warning threshold.
    warning_->setVisible(s.showsWarning);
    warningText_->setText(QString::fromStdString(s.warningText));
    calibrate_->setEnabled(s.calibrateEnabled);
    // Shown inside the panel only while unplugged. calibrateEnabled is then false as well, since
    // make requires the plug.
    adapterHint_->setVisible(s.showsAdapterHint);
}

}  // namespace kelvara::app
