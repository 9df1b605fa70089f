/*
 * Builds the calibration card's widgets once and refreshes them from a CalibrationCardState in
 * sync. The constructor stacks a header, a running view and an idle view in the card's column.
 * sync shows exactly one of the two views and rewrites every text, dot tone, slider position and
 * button state. User actions go straight to CalibrationCardModel's start, stop and targetMoved
 * with the model's ChargeService. The card keeps no copy of the state, so new readings appear only
 * when the caller passes a fresh state to sync.
 */
#include "app/settings/CalibrationCardView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareButton.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CareFonts.h"
#include "app/settings/CareSlider.h"
#include "app/ui/StringTable.h"
#include "app/settings/DotView.h"
#include "app/settings/QtTone.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"
#include "app/ui/SymbolView.h"

namespace kelvara::app {

using CalibrationModel = CalibrationCardModel;

namespace {

// One step of the process diagram: its symbol on a faint disc of its tint.
class FlowDisc final : public QWidget {
public:
    // A fixed 30 by 30 square with the 14 by 14 symbol centred in it.
    FlowDisc(const char* icon, Tint tint, QWidget* parent) : QWidget(parent), tint_(tint) {
        setFixedSize(30, 30);
        // The widget paints only the ellipse, so the corners outside it show whatever lies behind.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ui::SymbolView(icon, 12, toInk(tint), QSize(14, 14), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The tint at 15% opacity, resolved against the widget's palette on every paint.
        p.setBrush(toQColor(Tone(tint_, 0.15), palette()));
        p.drawEllipse(QRectF(rect()));
    }

private:
    Tint tint_;
};

// A caption-size label at normal weight, used for every small text in the idle view.
TintLabel* calibrationCaption(const std::string& text, Tone tone, QWidget* parent) {
    return new TintLabel(QString::fromStdString(text), careFont::kCaption, QFont::Normal, tone, parent);
}

}  // namespace

// A plain-framed card whose column spaces its children 16 apart: the header, then the running and
// idle views.
CalibrationCardView::CalibrationCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 16, parent) {
    column()->addWidget(new CareCardHeader(CalibrationModel::kSymbol, CalibrationModel::kSymbolTone, ui::localized(CalibrationModel::kTitle), ui::localized(CalibrationModel::kDescription)));

    // Running view.
    running_ = new QWidget(this);
    auto* run = new QVBoxLayout(running_);
    run->setContentsMargins(0, 0, 0, 0);
    run->setSpacing(12);
    progress_ = new QProgressBar(running_);
    // A range of 0..1000 gives tenth-of-a-percent steps; sync rounds the fraction into it.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    run->addWidget(progress_);
    auto* phaseRow = new QHBoxLayout;
    phase_ = new TintLabel({}, careFont::kSubheadline, QFont::Normal, Tint::purple, running_);
    percent_ = new TintLabel({}, careFont::kSubheadline, QFont::Normal, Tint::secondary, running_);
    phaseRow->addWidget(phase_);
    phaseRow->addStretch(1);
    phaseRow->addWidget(percent_);
    run->addLayout(phaseRow);
    auto* dotsRow = new QHBoxLayout;
    dotsRow->setSpacing(4);
    // Five equal-width columns, one per calibration step; their tones and names are set only in
    // sync.
    for (auto& dot : dots_) {
        auto* columnBox = new QVBoxLayout;
        columnBox->setSpacing(4);
        dot.dot = new DotView(8, running_);
        dot.name = new TintLabel({}, 9, QFont::Normal, Tint::secondary, running_);
        dot.name->setAlignment(Qt::AlignHCenter);
        columnBox->addWidget(dot.dot, 0, Qt::AlignHCenter);
        columnBox->addWidget(dot.name, 0, Qt::AlignHCenter);
        dotsRow->addLayout(columnBox, 1);
    }
    run->addLayout(dotsRow);
    CareButtonStyle stopStyle;
    stopStyle.foreground = Tint::red;
    stopStyle.fill = Tone(Tint::red, 0.1);
    stopStyle.padding = {0, 6, 0, 6};
    stopStyle.fullWidth = true;
    stop_ = new CareButton(ui::localized(CalibrationModel::kStop), stopStyle, running_);
    // The lambda holds the model by reference, so the model must outlive the card. Using stop_ as
    // context drops the connection when the button is destroyed.
    QObject::connect(stop_, &QAbstractButton::clicked, stop_, [&model] { CalibrationModel::stop(model.chargeService()); });
    run->addWidget(stop_);
    column()->addWidget(running_);

    // Idle view.
    idle_ = new QWidget(this);
    auto* idle = new QVBoxLayout(idle_);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(12);
    auto* diagram = new TonedPanel(Tone(Tint::controlBackground, 0.5), 10, idle_);
    auto* flow = new QHBoxLayout(diagram);
    flow->setContentsMargins(0, 10, 0, 10);
    flow->setSpacing(6);
    // make on a default input is used only for the icons, tints and titles, which do not depend on
    // the input. The values under each step are replaced in sync.
    const auto steps = CalibrationModel::make({}).flow;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Arrows go only between steps, so four steps get three arrows.
        if (i > 0) {
            flow->addWidget(
                new ui::SymbolView("arrow.right", 10, toInk(Tone(Tint::secondary, 0.6)), QSize(12, 12), diagram), 0,
                Qt::AlignVCenter);
        }
        auto* step = new QVBoxLayout;
        step->setSpacing(4);
        step->addWidget(new FlowDisc(steps[i].icon, steps[i].tint, diagram), 0, Qt::AlignHCenter);
        auto* title = new TintLabel(QString::fromStdString(steps[i].title), 9, QFont::Normal, Tint::secondary, diagram);
        // Each value label is kept by index so that sync can fill it from the matching entry of
        // s.flow.
        flowValues_[i] = new TintLabel({}, 9, QFont::DemiBold, Tint::primary, diagram);
        step->addWidget(title, 0, Qt::AlignHCenter);
        step->addWidget(flowValues_[i], 0, Qt::AlignHCenter);
        flow->addLayout(step, 1);
    }
    idle->addWidget(diagram);
    lastRun_ = new QWidget(idle_);
    auto* lastRow = new QHBoxLayout(lastRun_);
    lastRow->setContentsMargins(0, 0, 0, 0);
    lastRow->addWidget(new ui::SymbolView("clock", 12, toInk(Tint::secondary), QSize(14, 14), lastRun_));
    lastRunText_ = calibrationCaption({}, Tint::secondary, lastRun_);
    lastRow->addWidget(lastRunText_);
    lastRow->addStretch(1);
    idle->addWidget(lastRun_);
    auto* targetRow = new QHBoxLayout;
    targetRow->setSpacing(10);
    auto* label = calibrationCaption(ui::localized(CalibrationModel::kTargetLabel), Tint::secondary, idle_);
    // The fixed widths of the label and the percent text keep the slider the same length as the
    // text changes.
    label->setFixedWidth(50);
    targetRow->addWidget(label);
    // The slider reports only user moves. targetMoved drops non-finite values and truncates the
    // rest before setting the target.
    target_ = new CareSlider([&model](double v) { CalibrationModel::targetMoved(model.chargeService(), v); }, idle_);
    targetRow->addWidget(target_, 1);
    targetText_ = calibrationCaption({}, Tint::purple, idle_);
    targetText_->setFixedWidth(35);
    targetText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    targetRow->addWidget(targetText_);
    idle->addLayout(targetRow);
    CareButtonStyle startStyle;
    startStyle.symbol = "play.fill";
    startStyle.foreground = Tint::white;
    startStyle.fill = Tint::purple;
    // The gradient end is a fixed colour and does not follow the palette the way the fill does.
    startStyle.gradientEnd = QColor::fromRgbF(0.5f, 0.3f, 0.8f, 1.0f);
    startStyle.padding = {0, 8, 0, 8};
    startStyle.spacing = 8;
    startStyle.fullWidth = true;
    startStyle.disabledOpacity = 0.6;
    start_ = new CareButton(ui::localized(CalibrationModel::kStart), startStyle, idle_);
    QObject::connect(start_, &QAbstractButton::clicked, start_, [&model] { CalibrationModel::start(model.chargeService()); });
    idle->addWidget(start_);
    hint_ = calibrationCaption(ui::localized(CalibrationModel::kAdapterHint), Tint::orange, idle_);
    hint_->setAlignment(Qt::AlignHCenter);
    idle->addWidget(hint_);
    auto* note = calibrationCaption(ui::localized(CalibrationModel::kNote), Tint::secondary, idle_);
    note->setWraps();
    idle->addWidget(note);
    column()->addWidget(idle_);
}

void CalibrationCardView::sync(const CalibrationCardState& s) {
    running_->setVisible(s.running);
    idle_->setVisible(!s.running);
    // Adding 0.5 rounds to the nearest step, so a fraction of 0.3 shows as 300; the model has
    // already clamped the fraction to 0..1.
    progress_->setValue(int(s.progressFraction * 1000 + 0.5));
    phase_->setText(QString::fromStdString(s.phaseText));
    percent_->setText(QString::fromStdString(s.progressText));
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        // steps and dots_ both hold five entries, so the indexes match one for one.
        const bool lit = s.steps[i].completed;
        dots_[i].dot->setTone(lit ? Tone(Tint::purple) : Tone(Tint::gray, 0.3));
        dots_[i].name->setText(QString::fromStdString(s.steps[i].name));
        dots_[i].name->setTone(lit ? Tint::purple : Tint::secondary);
    }
    for (std::size_t i = 0; i < flowValues_.size(); ++i) flowValues_[i]->setText(QString::fromStdString(s.flow[i].value));
    // With no date the row is hidden and its text is reset to empty.
    lastRun_->setVisible(s.lastRunText.has_value());
    lastRunText_->setText(QString::fromStdString(s.lastRunText.value_or("")));
    // The range is always 10..50 in steps of 5. show does not report back, so syncing never writes
    // the target to the service.
    target_->show(CalibrationModel::kTargetMinimum, CalibrationModel::kTargetMaximum, CalibrationModel::kTargetStep, s.targetSliderValue);
    targetText_->setText(QString::fromStdString(s.targetText));
    start_->setEnabled(s.startEnabled);
    hint_->setVisible(s.showsAdapterHint);
}

}  // namespace kelvara::app
