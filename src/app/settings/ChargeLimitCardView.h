#pragma once
// The charge-limit card, drawn from its state; the slider and the calibrate
// button call the engine.
#include "app/settings/SettingsCard.h"
#include "app/settings/ChargeLimitCardModel.h"

namespace kelvara::app {

class BatteryCareModel;
class CareButton;
class CareSlider;
class TintLabel;
class TonedPanel;

class ChargeLimitCardView final : public SettingsCard {
public:
    explicit ChargeLimitCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const ChargeLimitCardState& state);

    CareSlider* slider() const { return slider_; }
    CareButton* calibrateButton() const { return calibrate_; }
    TonedPanel* warningPanel() const { return warning_; }
    TintLabel* headline() const { return headline_; }

private:
    TintLabel* headline_;
    CareSlider* slider_;
    TonedPanel* warning_;
    TintLabel* warningText_;
    CareButton* calibrate_;
    TintLabel* adapterHint_;
};

}  // namespace kelvara::app
