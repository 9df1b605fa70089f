#pragma once
// The battery-care page's rules without its drawing: which cards it shows,
// the state of each from the services' published values, the lid-closed
// switch's view-local state, the 5 s tick, and one redraw per turn of the
// main loop however many published values changed in it.
#include <functional>
#include <optional>
#include <vector>

#include "app/settings/BatteryCareLayout.h"
#include "app/settings/BatteryPercentageCardModel.h"
#include "app/settings/CalibrationCardModel.h"
#include "app/settings/ChargeLimitCardModel.h"
#include "app/settings/ChargeSwitchCardsModel.h"
#include "app/settings/ClamshellSwitch.h"
#include "app/settings/EnergyManagementCardModel.h"
#include "app/settings/HighUsageSettingsCardModel.h"
#include "app/settings/OptimisedChargingCardModel.h"
#include "app/settings/OverheatProtectionCardModel.h"
#include "app/settings/SailingModeCardModel.h"
#include "app/settings/SleepBehaviorCardModel.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Signal.h"

namespace kelvara::app {

class BatteryService;
class ChargeService;
class SettingsManager;
class SleepService;
class SettingsPageRefreshTimer;
class HighPowerAppService;

struct BatteryCareServices {
    BatteryService& batteryService;
    ChargeService& chargeService;
    SettingsManager& settingsManager;
    SleepService* sleepService = nullptr;
    // One refresh of the per-application energy list; empty while the
    // application has no such service.
    std::function<void()> refreshEnergyList;
    // The applications drawing the most power; null: none measured here.
    HighPowerAppService* highPowerAppService = nullptr;
};

// Every card's state at one moment; a card the focus hides stays empty.
struct BatteryCareState {
    std::optional<ChargeLimitCardState> chargeLimit;
    std::optional<ChargeLimitBelow80CardState> chargeLimitBelow80;
    std::optional<bool> autoDischarge;
    std::optional<SailingModeCardState> sailingMode;
    std::optional<BatteryPercentageCardState> batteryPercentage;
    std::optional<OverheatProtectionCardState> overheatProtection;
    std::optional<OptimisedChargingCardState> optimisedCharging;
    std::optional<CalibrationCardState> calibration;
    std::optional<SleepBehaviorCardState> sleepBehavior;
    std::optional<EnergyManagementCardState> energyManagement;
    std::optional<HighUsageSettingsCardState> highUsageSettings;
};

class BatteryCareModel {
public:
    // timer may be null (no tick).
    BatteryCareModel(Executor& main, BatteryCareServices services, std::optional<BatteryCareFocus> focus,
                     ClamshellSwitch::Link clamshellLink, SettingsPageRefreshTimer* timer);
    BatteryCareModel(const BatteryCareModel&) = delete;
    BatteryCareModel& operator=(const BatteryCareModel&) = delete;

    std::optional<BatteryCareFocus> focus() const { return focus_; }
    std::vector<CareCardSlot> cards() const { return BatteryCareLayout::cards(focus_); }
    bool shows(CareCard card) const { return BatteryCareLayout::shows(focus_, card); }
    BatteryCareState state() const;

    // The page came on screen: the cards that keep fresh state ask for it.
    void appeared();

    BatteryService& batteryService() { return services_.batteryService; }
    ChargeService& chargeService() { return services_.chargeService; }
    SettingsManager& settingsManager() { return services_.settingsManager; }
    SleepService* sleepService() { return services_.sleepService; }
    HighPowerAppService* highPowerAppService() { return services_.highPowerAppService; }
    ClamshellSwitch& clamshell() { return clamshell_; }

    // At most once per turn of the main loop, after published values changed.
    Signal<> redraw;

private:
    void scheduleRedraw();
    void observe();

    Executor& main_;
    BatteryCareServices services_;
    std::optional<BatteryCareFocus> focus_;
    ClamshellSwitch clamshell_;
    bool redrawPending_ = false;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
