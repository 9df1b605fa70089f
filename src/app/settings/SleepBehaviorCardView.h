#pragma once
// The sleep-behaviour card, drawn from its state: the mode rows, the
// keep-awake banner and the settings group with the lid-closed switch and
// its confirmation, shown as a modal message box.
#include <QPointer>
#include <array>
#include <functional>

#include "app/settings/SettingsCard.h"
#include "app/settings/SleepBehaviorCardModel.h"

#include <QMessageBox>

namespace kelvara::ui {
class SymbolView;
}  // namespace kelvara::ui

namespace kelvara::app {

class BatteryCareModel;
class CarePicker;
class LabeledSwitch;
class TintLabel;
class TonedPanel;
class SleepModeRowView;

class SleepBehaviorCardView final : public SettingsCard {
public:
    explicit SleepBehaviorCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    ~SleepBehaviorCardView() override;
    void sync(const SleepBehaviorCardState& state);

    SleepModeRowView* modeRow(std::size_t i) const { return modes_[i]; }
    TonedPanel* banner() const { return banner_; }
    LabeledSwitch* clamshellSwitch() const { return clamshell_; }
    TintLabel* clamshellMessage() const { return clamshellMessage_; }
    CarePicker* displayOffPicker() const { return displayOff_; }
    ui::SymbolView* lockScreenHelp() const { return help_; }
    QMessageBox* confirmation() const { return confirmation_; }

private:
    void showConfirmation(bool shown);

    BatteryCareModel& model_;
    std::array<SleepModeRowView*, 3> modes_{};
    TonedPanel* banner_;
    LabeledSwitch* stopOnSleep_;
    LabeledSwitch* clamshell_;
    TintLabel* clamshellMessage_;
    LabeledSwitch* disableSleep_;
    LabeledSwitch* stopOnQuit_;
    LabeledSwitch* noChargeAsleep_;
    CarePicker* displayOff_;
    TintLabel* displayOffNote_;
    LabeledSwitch* lockScreen_;
    ui::SymbolView* help_;
    LabeledSwitch* lockSettings_;
    QPointer<QMessageBox> confirmation_;
};

// One sleep-mode row: a borderless button over the whole row.
class SleepModeRowView final : public QWidget {
public:
    SleepModeRowView(const SleepModeRow& row, std::function<void()> onClick, QWidget* parent = nullptr);
    void sync(const SleepModeRow& row);
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
    SleepModeRow row_;
    ui::SymbolView* symbol_;
};

}  // namespace kelvara::app
