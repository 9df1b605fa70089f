#pragma once
// The optimised-charging card, drawn from its state; the switch asks the
// engine and stores the choice once the system took it.
#include "app/settings/SettingsCard.h"
#include "app/settings/OptimisedChargingCardModel.h"

namespace kelvara::app {

class BatteryCareModel;
class LabeledSwitch;
class TintLabel;

class OptimisedChargingCardView final : public SettingsCard {
public:
    explicit OptimisedChargingCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const OptimisedChargingCardState& state);

    LabeledSwitch* toggle() const { return switch_; }
    TintLabel* message() const { return message_; }
    TintLabel* statusLine() const { return status_; }

private:
    LabeledSwitch* switch_;
    TintLabel* message_;
    TintLabel* status_;
};

}  // namespace kelvara::app
