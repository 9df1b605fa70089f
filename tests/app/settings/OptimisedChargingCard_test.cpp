// The optimised-charging card: the switch shows the stored choice, is
// disabled while a change runs, and the choice is stored only once the
// system took it, whether or not the page is still open.
#include <gtest/gtest.h>

#include "BatteryCareFixture.h"

namespace kelvara::app::testing {
namespace {

struct OptimisedChargingCardTest : BatteryCareTest {
    // Dereferences the fixture's optimised-charging state, so the card must be present on the open
    // page.
    OptimisedChargingCardState card() { return *state().optimisedCharging; }
    // disabled is the wanted value of the setting that disables system optimised charging.
    void flip(bool disabled) { OptimisedChargingCardModel::switchFlipped(*engine, *settings, disabled); }
};

TEST_F(OptimisedChargingCardTest, ChoiceIsStoredOnlyOnSuccessAlsoAfterThePageClosed) {
    open(BatteryCareFocus::charge);
    helper->holdReplies = true;
    // With replies held, the change stays pending. The switch is disabled and still shows the
    // stored value (off), not the requested one.
    flip(true);
    main.runUntilIdle();
    EXPECT_FALSE(card().switchEnabled);
    EXPECT_FALSE(card().switchOn);
    close();
    // Replies are released only after the page closed, yet the success still stores the choice.
    helper->releaseAll();
    main.runUntilIdle();
    EXPECT_TRUE(settings->disableSystemOptimisedCharging());

    open(BatteryCareFocus::charge);
    helper->holdReplies = false;
    // Clearing the disable choice turns system smart charging on; that command fails here. The
    // failure text becomes the card's message, and the stored choice and switch stay on.
    helper->failures["setSystemSmartCharging on"] = "优化充电设置失败";
    flip(false);
    main.runUntilIdle();
    EXPECT_TRUE(settings->disableSystemOptimisedCharging());
    EXPECT_TRUE(card().switchOn);
    EXPECT_TRUE(card().switchEnabled);
    EXPECT_EQ(card().message, "优化充电设置失败");
}

TEST_F(OptimisedChargingCardTest, StatusLineOnlyWhenTheSystemStateIsKnown) {
    open(BatteryCareFocus::charge);
    engine->systemSmartChargingSupported = std::nullopt;
    engine->systemSmartChargingEnabled = std::nullopt;
    engine->smartChargingStatusMessage = std::nullopt;
    main.runUntilIdle();
    // No status line appears while support or state is unknown. None appears either when the
    // system reports no support.
    EXPECT_FALSE(card().statusLine);
    EXPECT_FALSE(card().message);
    engine->systemSmartChargingSupported = true;
    engine->systemSmartChargingEnabled = false;
    main.runUntilIdle();
    EXPECT_EQ(card().statusLine, "系统当前状态：已禁用");
    engine->systemSmartChargingEnabled = true;
    main.runUntilIdle();
    EXPECT_EQ(card().statusLine, "系统当前状态：已开启");
    engine->systemSmartChargingSupported = false;
    main.runUntilIdle();
    EXPECT_FALSE(card().statusLine);
}

}  // namespace
}  // namespace kelvara::app::testing
