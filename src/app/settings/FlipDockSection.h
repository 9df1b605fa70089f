#pragma once
// The flip dock's options: the switch, and while it is on, the percentage
// and launch switches, the position reset, the animation preview and the
// hint, on a card as the other sections. Shown on the page "翻盖" and on the
// general page.
#include <vector>

#include "app/settings/PopoverSettingsModel.h"
#include "app/settings/SettingsCard.h"
#include "base/Signal.h"

namespace kelvara::app {

class ToggleRow;

class FlipDockSection final : public SettingsCard {
public:
    explicit FlipDockSection(SettingsManager& settings, QWidget* parent = nullptr);
    FlipDockSectionModel& model() { return model_; }
    QWidget* options() const { return options_; }
    void refresh();

private:
    FlipDockSectionModel model_;
    std::vector<ToggleRow*> rows_;
    QWidget* options_ = nullptr;
    Subscription changed_;
};

}  // namespace kelvara::app
