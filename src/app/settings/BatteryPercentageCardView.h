#pragma once
// The charge-percentage basis card, drawn from its state; the switch writes
// the preference.
#include <array>

#include "app/settings/BatteryPercentageCardModel.h"
#include "app/settings/SettingsCard.h"

namespace kelvara::app {

class BatteryCareModel;
class SwitchControl;
class TintLabel;
class TonedPanel;

class BatteryPercentageCardView final : public SettingsCard {
public:
    explicit BatteryPercentageCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const BatteryPercentageCardState& state);

    SwitchControl* toggle() const { return switch_; }

private:
    struct Readout {
        TonedPanel* panel;
        TintLabel* title;
        TintLabel* value;
    };
    SwitchControl* switch_;
    std::array<Readout, 2> readouts_;
};

}  // namespace kelvara::app
