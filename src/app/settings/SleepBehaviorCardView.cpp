/*
 * Builds the sleep-behaviour card's widgets once and redraws them from a SleepBehaviorCardState
 * each time sync is called. The constructor wires every control straight to where its change goes:
 * mode rows and the stop-on-sleep switch to the sleep service, the lid-closed switch and its
 * confirmation box to the clamshell switch, and the other switches and the picker to fields of the
 * settings manager. None of these handlers touches a widget, so in this card's own code a control
 * changes its shown value only when the owner builds a new state and passes it to sync. The
 * pointers kept here are what sync writes into.
 */
#include "app/settings/SleepBehaviorCardView.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/charge/SleepService.h"
#include "app/model/SettingsManager.h"
#include "app/settings/BatteryCareModel.h"
#include "app/settings/CareCardHeader.h"
#include "app/settings/CareFonts.h"
#include "app/settings/CarePicker.h"
#include "app/ui/StringTable.h"
#include "app/settings/LabeledSwitch.h"
#include "app/settings/QtTone.h"
#include "app/settings/TintLabel.h"
#include "app/settings/TonedPanel.h"
#include "app/ui/SymbolView.h"
#include "app/ui/WindowAppearance.h"

namespace kelvara::app {

using SleepModel = SleepBehaviorCardModel;

namespace {

// A one-pixel horizontal rule between parts of the settings group.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The tone's second value is the product 0.2 * 0.4, that is 0.08 of the primary tint,
        // resolved against this widget's palette.
        p.fillRect(rect(), toQColor(Tone(Tint::primary, 0.2 * 0.4), palette()));
    }
};

// Small secondary caption under a setting; wraps is set only for the notes long enough to need
// more than one line.
TintLabel* explanation(const std::string& text, bool wraps, QWidget* parent) {
    auto* label = new TintLabel(QString::fromStdString(text), 10, QFont::Normal, Tint::secondary, parent);
    if (wraps) label->setWraps();
    return label;
}

}  // namespace

// The row keeps its own copy of the SleepModeRow, because paintEvent reads the fill and outline
// tones from it.
SleepModeRowView::SleepModeRowView(const SleepModeRow& row, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)), row_(row) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    // Only the symbol is kept as a member: title and description never change after construction,
    // so sync has to update the symbol alone.
    symbol_ = new ui::SymbolView(row.symbol(), 16, toInk(row.symbolTone()), QSize(18, 18), this);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TintLabel(QString::fromUtf8(row.title), 13, QFont::Medium, Tint::primary, this));
    auto* desc = new TintLabel(QString::fromUtf8(row.description), 11, QFont::Normal, Tint::secondary, this);
    // The description is cut at two lines so the three rows keep similar heights.
    desc->setLineLimit(2);
    texts->addWidget(desc);
    layout->addLayout(texts, 1);
}

// Replaces the stored row so the next paint picks up the new selection's fill and outline, then
// changes the symbol and its ink, which paintEvent does not draw.
void SleepModeRowView::sync(const SleepModeRow& row) {
    row_ = row;
    symbol_->setSymbol(row.symbol());
    symbol_->setInk(toInk(row.symbolTone()));
    update();
}

// Runs the handler given at construction; a row built with an empty function does nothing.
void SleepModeRowView::click() {
    if (onClick_) onClick_();
}

void SleepModeRowView::mouseReleaseEvent(QMouseEvent* event) {
    // Counts a left-button release only while the pointer is still inside the row, so dragging off
    // the row before releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

void SleepModeRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(row_.fillTone(), palette()));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // Only a row whose outline tint is not clear gets a border; with the tones in SleepModeRow
    // that is the selected row.
    if (row_.outlineTone().tint != Tint::clear) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(toQColor(row_.outlineTone(), palette()), 1));
        // The rectangle is inset by half a pixel so the one-pixel pen falls wholly inside the
        // widget and is not clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
}

SleepBehaviorCardView::SleepBehaviorCardView(BatteryCareModel& model, QWidget* parent)
    : SettingsCard(CardFrame::plain, 16, parent), model_(model) {
    column()->addWidget(new CareCardHeader(SleepModel::kSymbol, SleepModel::kSymbolTone, ui::localized(SleepModel::kTitle), ui::localized(SleepModel::kDescription)));

    auto* modes = new QVBoxLayout;
    modes->setSpacing(8);
    // The rows start with continueMode selected; the real selection appears on the first sync.
    const auto rows = SleepModel::modeRows(SleepMode::continueMode);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SleepMode mode = rows[i].mode;
        modes_[i] = new SleepModeRowView(
            rows[i],
            [&model, mode] {
                if (auto* sleep = model.sleepService()) SleepModel::modeClicked(*sleep, mode);
            },
            this);
        modes->addWidget(modes_[i]);
    }
    column()->addLayout(modes);

    // The keep-awake banner is built once and only shown or hidden by sync.
    banner_ = new TonedPanel(Tone(Tint::purple, 0.1), 6, this);
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(8, 8, 8, 8);
    bannerRow->setSpacing(6);
    bannerRow->addWidget(new ui::SymbolView(SleepModel::kBannerSymbol, 12, toInk(Tint::purple), QSize(14, 14), banner_));
    bannerRow->addWidget(
        new TintLabel(QString::fromStdString(ui::localized(SleepModel::kBanner)), careFont::kCaption, QFont::Normal, Tint::purple, banner_));
    bannerRow->addStretch(1);
    column()->addWidget(banner_);

    auto* group = new TonedPanel(Tone(Tint::controlBackground, 0.5), 10, this);
    auto* g = new QVBoxLayout(group);
    g->setContentsMargins(12, 12, 12, 12);
    g->setSpacing(10);
    auto& settings = model.settingsManager();
    // Makes a LabeledSwitch in the group at size 12 with a localized title; set receives the value
    // the user asked for.
    const auto settingSwitch = [group](const char* text, std::function<void(bool)> set) {
        return new LabeledSwitch(ui::localized(text), 12, std::move(set), group);
    };
    stopOnSleep_ = settingSwitch(SleepModel::kStopOnSleep, [&model](bool on) {
        if (auto* sleep = model.sleepService()) sleep->setStopChargingOnSleep(on);
    });
    g->addWidget(stopOnSleep_);
    g->addWidget(explanation(ui::localized(SleepModel::kStopOnSleepNote), false, group));
    clamshell_ = settingSwitch(SleepModel::kClamshell, [&model](bool on) { model.clamshell().switchFlipped(on); });
    g->addWidget(clamshell_);
    g->addWidget(explanation(ui::localized(SleepModel::kClamshellNote), false, group));
    clamshellMessage_ = new TintLabel({}, 10, QFont::Normal, Tint::secondary, group);
    clamshellMessage_->setWraps();
    g->addWidget(clamshellMessage_);
    g->addWidget(new Divider(group));
    // The remaining switches write directly into the settings manager, captured by reference, so
    // the card must not outlive it.
    disableSleep_ = settingSwitch(SleepModel::kDisableSleep, [&settings](bool on) { settings.completelyDisableSleep = on; });
    g->addWidget(disableSleep_);
    g->addWidget(explanation(ui::localized(SleepModel::kDisableSleepNote), true, group));
    g->addWidget(new Divider(group));
    stopOnQuit_ = settingSwitch(SleepModel::kStopOnQuit, [&settings](bool on) { settings.stopChargingOnAppQuit = on; });
    g->addWidget(stopOnQuit_);
    g->addWidget(explanation(ui::localized(SleepModel::kStopOnQuitNote), false, group));
    noChargeAsleep_ =
        settingSwitch(SleepModel::kNoChargeAsleep, [&settings](bool on) { settings.stopChargingWhenSleeping = on; });
    g->addWidget(noChargeAsleep_);
    g->addWidget(explanation(ui::localized(SleepModel::kNoChargeAsleepNote), true, group));

    auto* displayRow = new QHBoxLayout;
    displayRow->addWidget(
        new TintLabel(QString::fromStdString(ui::localized(SleepModel::kDisplayOff)), 12, QFont::Normal, Tint::primary, group));
    displayRow->addStretch(1);
    std::vector<std::string> labels;
    // The picker's segment order is the order of kDisplayOffOptions, so index 0 is mirrorMacOS and
    // index 1 is keepOn; the setter maps the index back through the same array.
    for (const auto& option : SleepModel::kDisplayOffOptions) labels.emplace_back(option.label);
    displayOff_ = new CarePicker(
        labels, [&settings](int i) { settings.displayOffWhenInactivePolicy = SleepModel::kDisplayOffOptions[std::size_t(i)].policy; },
        group);
    displayOff_->setFixedWidth(130);
    displayRow->addWidget(displayOff_);
    g->addLayout(displayRow);
    // Starts empty; sync fills it with the state's explanation for the chosen policy.
    displayOffNote_ = explanation({}, false, group);
    g->addWidget(displayOffNote_);

    // The lock-screen label is a whole widget instead of text so the help symbol, whose tooltip
    // holds kLockScreenHelp, sits right after the words.
    auto* lockLabel = new QWidget;
    auto* lockRow = new QHBoxLayout(lockLabel);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lockRow->setSpacing(4);
    lockRow->addWidget(
        new TintLabel(QString::fromStdString(ui::localized(SleepModel::kLockScreen)), 12, QFont::Normal, Tint::primary, lockLabel));
    help_ = new ui::SymbolView(SleepModel::kHelpSymbol, 9, toInk(Tint::secondary), QSize(11, 11), lockLabel);
    help_->setToolTip(QString::fromStdString(ui::localized(SleepModel::kLockScreenHelp)));
    lockRow->addWidget(help_, 0, Qt::AlignVCenter);
    lockRow->addStretch(1);
    lockScreen_ = new LabeledSwitch(lockLabel, [&settings](bool on) { settings.lockScreenWhenClosed = on; }, group);
    g->addWidget(lockScreen_);
    lockSettings_ =
        settingSwitch(SleepModel::kLockSettings, [&settings](bool on) { settings.lockSettingsWhileSleepDisabled = on; });
    g->addWidget(lockSettings_);
    g->addWidget(explanation(ui::localized(SleepModel::kLockSettingsNote), true, group));
    column()->addWidget(group);
}

// The confirmation box has the window, not this card, as its parent, so it is deleted here if it
// is still open when the card goes away; the QPointer is null once the box has been destroyed, and
// deleting null does nothing.
SleepBehaviorCardView::~SleepBehaviorCardView() { delete confirmation_.data(); }

void SleepBehaviorCardView::sync(const SleepBehaviorCardState& s) {
    // modes_ and s.modes both hold three entries, so each row view gets the row at its own index.
    for (std::size_t i = 0; i < modes_.size(); ++i) modes_[i]->sync(s.modes[i]);
    banner_->setVisible(s.showsBanner);
    stopOnSleep_->show(s.stopChargingOnSleep);
    clamshell_->show(s.clamshellOn, s.clamshellEnabled);
    clamshellMessage_->setVisible(s.showsClamshellMessage);
    clamshellMessage_->setText(QString::fromStdString(s.clamshellMessage));
    clamshellMessage_->setTone(s.clamshellMessageTone);
    disableSleep_->show(s.completelyDisableSleep);
    stopOnQuit_->show(s.stopChargingOnAppQuit);
    noChargeAsleep_->show(s.stopChargingWhenSleeping);
    // Maps the policy to the picker's index by the order of kDisplayOffOptions: keepOn is 1 and
    // any other policy is 0; the two must change together.
    displayOff_->show(s.displayOffPolicy == DisplayOffPolicy::keepOn ? 1 : 0);
    displayOffNote_->setText(QString::fromStdString(s.displayOffExplanation));
    lockScreen_->show(s.lockScreenWhenClosed);
    lockSettings_->show(s.lockSettingsWhileSleepDisabled);
    // The confirmation is synced last, after all the switches show the new state.
    showConfirmation(s.showsConfirmation);
}

void SleepBehaviorCardView::showConfirmation(bool shown) {
    if (!shown) {
        // The member is cleared before the box is hidden and scheduled for deletion, so any
        // finished signal the box still sends fails the check in the handler and neither confirm
        // nor cancel is called when the state withdraws it.
        if (confirmation_) {
            QMessageBox* box = confirmation_;
            confirmation_ = nullptr;
            box->hide();
            box->deleteLater();
        }
        return;
    }
    // While a box is open, further syncs that still ask for it leave it alone instead of opening a
    // second one.
    if (confirmation_) return;
    confirmation_ = new QMessageBox(QMessageBox::Warning, QString::fromStdString(ui::localized(ClamshellSwitch::kConfirmTitle)),
                                    QString::fromStdString(ui::localized(ClamshellSwitch::kConfirmTitle)), QMessageBox::NoButton,
                                    window());
    ui::followParentAppearance(confirmation_);
    // Plain-text format keeps localized text from being read as rich text.
    confirmation_->setTextFormat(Qt::PlainText);
    confirmation_->setInformativeText(QString::fromStdString(ui::localized(ClamshellSwitch::kConfirmMessage)));
    auto* confirm = confirmation_->addButton(QString::fromStdString(ui::localized(ClamshellSwitch::kConfirmButton)),
                                             QMessageBox::AcceptRole);
    confirmation_->addButton(QString::fromStdString(ui::localized(ClamshellSwitch::kCancelButton)), QMessageBox::RejectRole);
    // Window-modal with open(): the box blocks only this window and the call returns at once, so
    // the answer arrives through the finished signal.
    confirmation_->setWindowModality(Qt::WindowModal);
    QMessageBox* box = confirmation_;
    // The box is captured by value; with this card as the connection's context object, the handler
    // is dropped if the card is destroyed first.
    QObject::connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        // Answers from a box that is no longer the current one are ignored.
        if (confirmation_ != box) return;
        // Either button (or closing the box) dismisses it; only one confirms.
        if (box->clickedButton() == confirm) {
            model_.clamshell().confirm();
        } else {
            // Every way of finishing other than the confirm button, including the cancel button
            // and closing the box, counts as cancel.
            model_.clamshell().cancel();
        }
    });
    confirmation_->open();
}

}  // namespace kelvara::app
