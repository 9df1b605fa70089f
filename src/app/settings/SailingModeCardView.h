#pragma once
// The sailing-mode card, drawn from its state; the switch and the
// difference slider call the engine.
#include "app/settings/SettingsCard.h"
#include "app/settings/SailingModeCardModel.h"

namespace kelvara::app {

class BatteryCareModel;
class CareSlider;
class DotView;
class SegmentBar;
class SwitchControl;
class TintLabel;

class SailingModeCardView final : public SettingsCard {
public:
    explicit SailingModeCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const SailingModeCardState& state);

    SwitchControl* toggle() const { return switch_; }
    CareSlider* slider() const { return slider_; }
    QWidget* statusRow() const { return statusRow_; }
    TintLabel* statusText() const { return status_; }

private:
    SwitchControl* switch_;
    QWidget* statusRow_;
    DotView* dot_;
    TintLabel* status_;
    CareSlider* slider_;
    TintLabel* difference_;
    TintLabel* target_;
    SegmentBar* bar_;
};

}  // namespace kelvara::app
