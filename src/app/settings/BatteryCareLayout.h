#pragma once
// Which cards the battery-care page shows for its focus, in which order and
// in which frame, and the page's own geometry and title.
#include <optional>
#include <vector>

#include "app/settings/CardFrame.h"
#include "app/shell/SettingsPageRoute.h"

namespace kelvara::app {

enum class CareCard {
    chargeLimit,
    chargeLimitBelow80,
    autoDischarge,
    sailingMode,
    batteryPercentage,
    overheatProtection,
    optimisedCharging,
    calibration,
    sleepBehavior,
    energyManagement,
    highUsageSettings,
    upcomingFeatures,
};

struct CareCardSlot {
    CareCard card;
    CardFrame frame;
    int spacing;  // between the children of the card's column
    bool operator==(const CareCardSlot&) const = default;
};

struct BatteryCareLayout {
    static constexpr int kStackSpacing = 20;
    static constexpr int kStackPadding = 20;
    static constexpr double kHeaderSymbolSize = 20;
    static constexpr int kHeaderTextSpacing = 2;
    static constexpr const char* kTitle = "电池保养";

    static std::vector<CareCardSlot> cards(std::optional<BatteryCareFocus> focus);
    // The 5 s tick refreshes the energy list only where the energy cards show.
    static bool tickRefreshesEnergyList(std::optional<BatteryCareFocus> focus);
    static bool shows(std::optional<BatteryCareFocus> focus, CareCard card);
};

}  // namespace kelvara::app
