/*
 * Declares the card whose constructor builds and wires every control and whose sync redraws them
 * from state. The accessors hand out the inner widgets without transferring them.
 */
#pragma once
// The energy-management card, drawn from its state; the pickers, the
// refresh button and the switch call the engine and the preferences.
#include "app/settings/SettingsCard.h"
#include "app/settings/EnergyManagementCardModel.h"

namespace kelvara::app {

class BatteryCareModel;
class CareButton;
class CarePicker;
class LabeledSwitch;
class TintLabel;
class TonedPanel;

class EnergyManagementCardView final : public SettingsCard {
public:
    explicit EnergyManagementCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const EnergyManagementCardState& state);

    CarePicker* lowPowerPicker() const { return lowPower_; }
    CarePicker* highPowerPicker() const { return highPower_; }
    QWidget* highPowerLine() const { return highPowerLine_; }
    TintLabel* message() const { return message_; }
    TonedPanel* lowPowerBadge() const { return badge_; }
    CareButton* refreshButton() const { return refresh_; }
    TintLabel* powerText() const { return power_; }

private:
    // Each pointer is set once in the constructor, and each widget is parented under the card, so
    // Qt's parent tree deletes it.
    CarePicker* lowPower_;
    CarePicker* highPower_;
    QWidget* highPowerLine_;
    TintLabel* message_;
    CareButton* refresh_;
    TonedPanel* badge_;
    LabeledSwitch* background_;
    TintLabel* power_;
    TintLabel* timeLabel_;
    TintLabel* time_;
};

}  // namespace kelvara::app
