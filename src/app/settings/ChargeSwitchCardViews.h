#pragma once
// The below-80 card (switch, or badge where the system holds the limit) and
// the auto-discharge card, drawn from their states.
#include "app/settings/SettingsCard.h"
#include "app/settings/ChargeSwitchCardsModel.h"

namespace kelvara::app {

class BatteryCareModel;
class SwitchControl;
class TintLabel;
class TonedPanel;

class ChargeLimitBelow80CardView final : public SettingsCard {
public:
    explicit ChargeLimitBelow80CardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const ChargeLimitBelow80CardState& state);

    SwitchControl* toggle() const { return switch_; }
    TonedPanel* badge() const { return badge_; }

private:
    SwitchControl* switch_;
    TonedPanel* badge_;
    TintLabel* note_;
};

class AutoDischargeCardView final : public SettingsCard {
public:
    explicit AutoDischargeCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(bool on);

    SwitchControl* toggle() const { return switch_; }

private:
    SwitchControl* switch_;
};

}  // namespace kelvara::app
