/*
 * Holds the battery-care page's live state and decides when it redraws. Changes published by the
 * charge, settings, battery and sleep services and by the lid switch all go through
 * scheduleRedraw. That collapses them into a single posted redraw signal. state() then reads every
 * shown card's figures fresh from the services. The optional 5 s timer and appeared() pull new
 * data only for the cards the focus shows.
 */
#include "app/settings/BatteryCareModel.h"

#include "app/charge/ChargeService.h"
#include "app/charge/SleepService.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "app/shell/SettingsPageRefreshTimer.h"

namespace kelvara::app {

BatteryCareModel::BatteryCareModel(Executor& main, BatteryCareServices services,
                                   std::optional<BatteryCareFocus> focus, ClamshellSwitch::Link clamshellLink,
                                   SettingsPageRefreshTimer* timer)
    : main_(main), services_(std::move(services)), focus_(focus), clamshell_(main, std::move(clamshellLink)) {
    // Subscriptions are made before the timer's, so every published change is already routed to
    // scheduleRedraw when the first tick arrives.
    observe();
    if (timer) {
        subscriptions_.push_back(timer->subscribe(weakCapture(this, lifetime_, [](BatteryCareModel& self) {
            // Checked on each tick; the list is refreshed only when the energy cards are shown and
            // a refresh function was supplied.
            if (BatteryCareLayout::tickRefreshesEnergyList(self.focus_) && self.services_.refreshEnergyList) {
                self.services_.refreshEnergyList();
            }
        })));
    }
}

void BatteryCareModel::observe() {
    auto changed = [this] { scheduleRedraw(); };
    subscriptions_.push_back(services_.chargeService.objectWillChange.connect(changed));
    subscriptions_.push_back(services_.settingsManager.objectWillChange.connect(changed));
    subscriptions_.push_back(services_.batteryService.status.observeChanges([this](const BatteryStatus&) {
        scheduleRedraw();
    }));
    // The sleep service is optional; without it none of its three values is watched.
    if (auto* sleep = services_.sleepService) {
        subscriptions_.push_back(sleep->sleepMode.observeChanges([this](const SleepMode&) { scheduleRedraw(); }));
        subscriptions_.push_back(sleep->isSleepPrevented.observeChanges([this](const bool&) { scheduleRedraw(); }));
        subscriptions_.push_back(sleep->stopChargingOnSleep.observeChanges([this](const bool&) { scheduleRedraw(); }));
    }
    subscriptions_.push_back(clamshell_.changed.connect(changed));
    // Only pages that show the energy card forward policy changes to the charge engine.
    if (shows(CareCard::energyManagement)) {
        // The engine takes the high-power targets of a new policy, whoever
        // chose it; the same policy again changes nothing. It reads the
        // preference itself, so it is told once the value is stored.
        auto& policy = services_.settingsManager.highPowerModePolicy;
        subscriptions_.push_back(policy.observeChanges([this, &policy](const LowPowerModePolicy& next) {
            // A value equal to the one already stored is dropped, so re-choosing the current
            // policy sends nothing.
            if (next == policy()) return;
            // Deferred to a later turn of the main loop rather than called inside the observer.
            main_.post(weakCapture(this, lifetime_, [next](BatteryCareModel& self) {
                EnergyManagementCardModel::highPowerChanged(self.services_.chargeService, next);
            }));
        }));
    }
}

// Coalesces redraws. The first change in a turn posts one task, and later changes see the pending
// flag and return. Example: battery status, charge service and lid switch change in the same turn;
// one task is posted and redraw fires once.
void BatteryCareModel::scheduleRedraw() {
    if (redrawPending_) return;
    redrawPending_ = true;
    main_.post(weakCapture(this, lifetime_, [](BatteryCareModel& self) {
        // Cleared before emitting, so a change made by a redraw handler schedules a fresh redraw
        // instead of being lost.
        self.redrawPending_ = false;
        self.redraw.emit();
    }));
}

// Each refresh is tied to a card that is actually shown, so a focused page asks only for the data
// it draws.
void BatteryCareModel::appeared() {
    auto& charge = services_.chargeService;
    if (shows(CareCard::optimisedCharging)) OptimisedChargingCardModel::appeared(charge);
    if (shows(CareCard::sleepBehavior)) clamshell_.refreshClamshellState();
    if (shows(CareCard::energyManagement)) EnergyManagementCardModel::refresh(charge);
    if (shows(CareCard::highUsageSettings) && services_.refreshEnergyList) services_.refreshEnergyList();
}

BatteryCareState BatteryCareModel::state() const {
    const auto& charge = services_.chargeService;
    const auto& battery = services_.batteryService;
    const auto& settings = services_.settingsManager;
    BatteryCareState s;
    // Walks only the shown cards, so cards hidden by the focus keep empty optionals. The view then
    // skips those cards.
    for (const auto& slot : cards()) {
        switch (slot.card) {
            case CareCard::chargeLimit:
                s.chargeLimit = ChargeLimitCardModel::make(ChargeLimitCardModel::read(charge, battery));
                break;
            case CareCard::chargeLimitBelow80: s.chargeLimitBelow80 = ChargeSwitchCardsModel::below80(charge); break;
            case CareCard::autoDischarge: s.autoDischarge = charge.autoDischargeEnabled(); break;
            case CareCard::sailingMode:
                s.sailingMode = SailingModeCardModel::make(SailingModeCardModel::read(charge));
                break;
            case CareCard::batteryPercentage:
                s.batteryPercentage =
                    BatteryPercentageCardModel::make(settings.useHardwareBatteryPercentage(), battery.status());
                break;
            case CareCard::overheatProtection:
                s.overheatProtection =
                    OverheatProtectionCardModel::make(OverheatProtectionCardModel::read(charge, battery));
                break;
            case CareCard::optimisedCharging:
                s.optimisedCharging = OptimisedChargingCardModel::make(charge, settings);
                break;
            case CareCard::calibration:
                s.calibration = CalibrationCardModel::make(CalibrationCardModel::read(charge, battery));
                break;
            case CareCard::sleepBehavior:
                s.sleepBehavior = SleepBehaviorCardModel::make(services_.sleepService, settings, clamshell_);
                break;
            case CareCard::energyManagement:
                s.energyManagement = EnergyManagementCardModel::make(charge, settings, battery.status());
                break;
            case CareCard::highUsageSettings: s.highUsageSettings = HighUsageSettingsCardModel::make(settings); break;
            // This card has no state to fill.
            case CareCard::upcomingFeatures: break;
        }
    }
    return s;
}

}  // namespace kelvara::app
