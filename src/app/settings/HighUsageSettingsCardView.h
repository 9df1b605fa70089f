#pragma once
// The high-usage settings card, drawn from its state: the threshold
// segments and the two switches bound to their preferences, then the list.
#include "app/settings/CareCardFrame.h"
#include "app/settings/HighUsageSettingsCardModel.h"

namespace kelvara::app {

class BatteryCareModel;
class LabeledSwitch;
class SegmentedPicker;
class TintLabel;

class HighUsageSettingsCardView final : public CareCardFrame {
public:
    explicit HighUsageSettingsCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const HighUsageSettingsCardState& state);

    SegmentedPicker* thresholdPicker() const { return threshold_; }
    TintLabel* listText() const { return list_; }

private:
    SegmentedPicker* threshold_;
    LabeledSwitch* processes_;
    LabeledSwitch* popover_;
    TintLabel* list_;
};

}  // namespace kelvara::app
