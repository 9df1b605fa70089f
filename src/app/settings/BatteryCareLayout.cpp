/*
 * Picks the battery-care cards for a focus, in layout order, each with its frame and column
 * spacing. With no focus all twelve cards show; a focus keeps only its own group, and the trailing
 * upcoming-features card shows only without a focus. The other two queries are derived from that
 * same list or choice.
 */
#include "app/settings/BatteryCareLayout.h"

#include <algorithm>

namespace kelvara::app {

std::vector<CareCardSlot> BatteryCareLayout::cards(std::optional<BatteryCareFocus> focus) {
    using F = BatteryCareFocus;
    std::vector<CareCardSlot> out;
    // Twelve is the whole list with no focus: eight charge cards, one sleep card, two energy cards
    // and the upcoming-features card.
    out.reserve(12);
    // An empty focus takes every group; a set focus takes only the matching one.
    if (!focus || *focus == F::charge) {
        static constexpr CareCardSlot charge[] = {
            {CareCard::chargeLimit, CardFrame::plain, 12},      {CareCard::chargeLimitBelow80, CardFrame::plain, 12},
            {CareCard::autoDischarge, CardFrame::plain, 12},    {CareCard::sailingMode, CardFrame::plain, 16},
            {CareCard::batteryPercentage, CardFrame::plain, 16}, {CareCard::overheatProtection, CardFrame::plain, 16},
            {CareCard::optimisedCharging, CardFrame::outlined, 12}, {CareCard::calibration, CardFrame::plain, 16},
        };
        for (const auto& slot : charge) out.push_back(slot);
    }
    if (!focus || *focus == F::sleep) out.push_back({CareCard::sleepBehavior, CardFrame::plain, 16});
    if (!focus || *focus == F::energy) {
        out.push_back({CareCard::energyManagement, CardFrame::plain, 16});
        out.push_back({CareCard::highUsageSettings, CardFrame::outlined, 14});
    }
    // With a focus set, this card is left out even though no group claims it.
    if (!focus) out.push_back({CareCard::upcomingFeatures, CardFrame::plain, 12});
    return out;
}

bool BatteryCareLayout::tickRefreshesEnergyList(std::optional<BatteryCareFocus> focus) {
    // Matches the energy group's condition in cards(), so the tick refreshes the list exactly when
    // the energy cards are laid out. Example: focus sleep gives false; no focus gives true.
    return !focus || *focus == BatteryCareFocus::energy;
}

bool BatteryCareLayout::shows(std::optional<BatteryCareFocus> focus, CareCard card) {
    // Rebuilds the whole list on each call.
    const auto slots = cards(focus);
    return std::any_of(slots.begin(), slots.end(), [card](const CareCardSlot& s) { return s.card == card; });
}

}  // namespace kelvara::app
