#pragma once
// The page "翻盖": style presets with their notice, the panel's widget
// catalogue and the fixed power-flow entry, the open animation, and the
// flip dock's section. A thin drawing of PopoverSettingsModel.
#include <QScrollArea>
#include <vector>

#include "app/settings/PopoverSettingsModel.h"
#include "app/ui/CoalescedRefresh.h"
#include "base/Signal.h"

namespace kelvara::app {

class TintLabel;

class BatteryService;
class ChargeService;
class ToggleRow;
class FlipDockSection;
class PresetCardView;

class PopoverSettingsView final : public QScrollArea {
public:
    PopoverSettingsView(SettingsManager& settings, BatteryService& battery, ChargeService& charge,
                        QWidget* parent = nullptr);
    PopoverSettingsModel& model() { return model_; }
    std::vector<PresetCardView*> presetCards() const { return presetCards_; }
    std::vector<ToggleRow*> widgetRows() const { return widgetRows_; }
    FlipDockSection* flipDock() const { return flipDock_; }
    TintLabel* notice() const { return notice_; }
    void refresh();

private:

    PopoverSettingsModel model_;
    std::vector<PresetCardView*> presetCards_;
    std::vector<ToggleRow*> widgetRows_;
    ToggleRow* animation_ = nullptr;
    TintLabel* notice_ = nullptr;
    FlipDockSection* flipDock_ = nullptr;
    ui::CoalescedRefresh redraw_{this, [this] { refresh(); }};
    std::vector<Subscription> subscriptions_;
};

}  // namespace kelvara::app
