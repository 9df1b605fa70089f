/*
 * Declares the heat card's widget, which lays out its controls once and redraws them only through
 * sync. The accessors expose the switch, both sliders and the panel so that callers can reach them
 * directly.
 */
#pragma once
// The heat-protection card, drawn from its state; the switch and the two
// sliders call the engine.
#include "app/settings/SettingsCard.h"
#include "app/settings/OverheatProtectionCardModel.h"

namespace kelvara::app {

class BatteryCareModel;
class CareSlider;
class DotView;
class SegmentBar;
class SwitchControl;
class TintLabel;
class TonedPanel;

class OverheatProtectionCardView final : public SettingsCard {
public:
    explicit OverheatProtectionCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const OverheatProtectionCardState& state);

    SwitchControl* toggle() const { return switch_; }
    CareSlider* thresholdSlider() const { return threshold_; }
    CareSlider* recoverySlider() const { return recovery_; }
    TonedPanel* panel() const { return panel_; }

private:
    // All ten pointers are assigned in the constructor and have no initialisers here, so none may
    // be used before construction finishes.
    SwitchControl* switch_;
    DotView* dot_;
    TintLabel* status_;
    TintLabel* temperature_;
    TonedPanel* panel_;
    CareSlider* threshold_;
    TintLabel* thresholdValue_;
    CareSlider* recovery_;
    TintLabel* recoveryValue_;
    SegmentBar* bar_;
};

}  // namespace kelvara::app
