#pragma once
// The high-usage settings card, drawn from its state: the threshold
// segments and the two switches bound to their preferences, then the list
// of the applications drawing the most power, as the energy service measures it.
#include <vector>

#include "app/settings/SettingsCard.h"
#include "app/settings/HighUsageSettingsCardModel.h"
#include "base/Signal.h"

namespace kelvara::app {

class BatteryCareModel;
class HighUsageList;
class LabeledSwitch;
class SegmentedPicker;
class TintLabel;

class HighUsageSettingsCardView final : public SettingsCard {
public:
    explicit HighUsageSettingsCardView(BatteryCareModel& model, QWidget* parent = nullptr);
    void sync(const HighUsageSettingsCardState& state);

    SegmentedPicker* thresholdPicker() const { return threshold_; }
    // Without the energy service: the measuring text in place of the list.
    TintLabel* listText() const { return list_; }
    HighUsageList* list() const { return apps_; }

private:
    SegmentedPicker* threshold_;
    LabeledSwitch* processes_;
    LabeledSwitch* popover_;
    TintLabel* list_ = nullptr;
    HighUsageList* apps_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

}  // namespace kelvara::app
