// The page around the cards: which cards each focus shows, the 5 s tick,
// and redraws coalesced to one per turn of the main loop.
#include <gtest/gtest.h>

#include "BatteryCareFixture.h"

namespace kelvara::app::testing {
namespace {

using C = CareCard;
using F = BatteryCareFocus;

TEST(BatteryCareLayoutTest, CardsFollowTheFocus) {
    const std::vector<C> charge = {C::chargeLimit,       C::chargeLimitBelow80, C::autoDischarge,
                                   C::sailingMode,       C::batteryPercentage,  C::overheatProtection,
                                   C::optimisedCharging, C::calibration};
    std::vector<C> all = charge;
    all.insert(all.end(), {C::sleepBehavior, C::energyManagement, C::highUsageSettings, C::upcomingFeatures});
    const std::vector<std::pair<std::optional<F>, std::vector<C>>> cases = {
        {F::charge, charge},
        {F::sleep, {C::sleepBehavior}},
        {F::energy, {C::energyManagement, C::highUsageSettings}},
        {std::nullopt, all},
    };
    for (const auto& [focus, expected] : cases) {
        std::vector<C> shown;
        for (const auto& slot : BatteryCareLayout::cards(focus)) shown.push_back(slot.card);
        EXPECT_EQ(shown, expected) << (focus ? int(*focus) : -1);
    }
    // The two outlined cards and their column spacing.
    for (const auto& slot : BatteryCareLayout::cards(std::nullopt)) {
        const bool outlined = slot.card == C::optimisedCharging || slot.card == C::highUsageSettings;
        EXPECT_EQ(slot.frame == CardFrame::outlined, outlined);
    }
    EXPECT_EQ(BatteryCareLayout::cards(F::energy)[1].spacing, 14);
    EXPECT_STREQ(BatteryCareLayout::kTitle, "电池保养");
}

struct BatteryCarePageTest : BatteryCareTest {};

// The tick comes 5 s after the page appears and then every 5 s; only the
// energy page and the page without focus refresh the energy list with it.
TEST_F(BatteryCarePageTest, TickRefreshesTheEnergyListOnlyWhereItShows) {
    const std::vector<std::pair<std::optional<F>, bool>> cases = {
        {F::charge, false}, {F::sleep, false}, {F::energy, true}, {std::nullopt, true}};
    for (const auto& [focus, refreshes] : cases) {
        open(focus);
        energyRefreshes = 0;
        advance(4.9);
        EXPECT_EQ(energyRefreshes, 0);
        advance(0.1);
        EXPECT_EQ(energyRefreshes, refreshes ? 1 : 0);
        advance(10);
        EXPECT_EQ(energyRefreshes, refreshes ? 3 : 0);
        close();
        advance(10);
        EXPECT_EQ(energyRefreshes, refreshes ? 3 : 0);
    }
}

TEST_F(BatteryCarePageTest, ManyChangesInOneTurnRedrawOnce) {
    open(std::nullopt);
    int redraws = 0;
    auto sub = page->redraw.connect([&] { ++redraws; });
    engine->setAutoDischarge(true);
    settings->completelyDisableSleep = true;
    sleep->setSleepMode(SleepMode::stopCharging);
    EXPECT_EQ(redraws, 0);
    main.runUntilIdle();
    EXPECT_EQ(redraws, 1);
    // The redraw reads what was published, not what was announced.
    EXPECT_TRUE(*state().autoDischarge);
    EXPECT_TRUE(state().sleepBehavior->modes[1].selected);
}

// A page hides the cards of other focuses entirely.
TEST_F(BatteryCarePageTest, StateHoldsOnlyTheShownCards) {
    open(F::sleep);
    const auto s = state();
    EXPECT_TRUE(s.sleepBehavior);
    EXPECT_FALSE(s.chargeLimit);
    EXPECT_FALSE(s.energyManagement);
}

}  // namespace
}  // namespace kelvara::app::testing
