#pragma once
// The battery-care page: a vertical scroll of the cards its focus selects,
// each a thin drawing of its state, redrawn together once per turn of the
// main loop after the services published something.
#include <QScrollArea>
#include <map>
#include <memory>
#include <optional>

#include "app/settings/BatteryCareModel.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;
class SettingsManager;
class SleepService;
class HighPowerAppService;
class SettingsPageRefreshTimer;

class BatteryCareView final : public QScrollArea {
public:
    // timer: the window's 5 s tick, kept as long as the page.
    BatteryCareView(std::shared_ptr<SettingsPageRefreshTimer> timer, BatteryCareServices services,
                    std::optional<BatteryCareFocus> focus, ClamshellSwitch::Link clamshellLink,
                    QWidget* parent = nullptr);
    ~BatteryCareView() override;

    BatteryCareModel& model() { return *model_; }
    // The card's view, or null when the focus hides it.
    template <class View>
    View* card(CareCard card) const {
        auto it = cards_.find(card);
        return it == cards_.end() ? nullptr : static_cast<View*>(it->second);
    }
    // The cards in the order they are laid out.
    std::vector<CareCard> shownCards() const;
    void redraw();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<SettingsPageRefreshTimer> timer_;
    std::unique_ptr<BatteryCareModel> model_;
    std::map<CareCard, QWidget*> cards_;
    std::vector<CareCard> order_;
    Subscription redraw_;
};

// The settings window's factory for the three battery-care sections.
QWidget* makeBatteryCareView(BatteryService& batteryService, ChargeService& chargeService,
                             SettingsManager& settingsManager, SleepService* sleepService,
                             HighPowerAppService* highPowerAppService, std::optional<BatteryCareFocus> focus,
                             std::shared_ptr<SettingsPageRefreshTimer> energyRefreshTimer);

}  // namespace kelvara::app
