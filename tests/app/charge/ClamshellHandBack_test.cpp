// Quitting gives lid-closed sleep back only when the helper says it took it.
#include "app/charge/ClamshellHandBack.h"

#include <gtest/gtest.h>

#include "app/charge/ChargeServiceFixture.h"

namespace kelvara::app::testing {
namespace {

struct ClamshellHandBackTest : ChargeEngineTest {};

TEST_F(ClamshellHandBackTest, ClearsOnlyTheHelpersOwnFlag) {
    start();
    for (bool disabledByUs : {true, false}) {
        helper->clamshellSleepDisabled = disabledByUs;
        helper->calls.clear();
        auto handBack = giveBackClamshellSleep(main, xpc);
        EXPECT_TRUE(handBack->waitFor(seconds(1)));
        EXPECT_EQ(helper->count("setClamshellSleepDisabled off"), disabledByUs ? 1 : 0);
        EXPECT_FALSE(helper->clamshellSleepDisabled);
    }
}

// A helper that does not answer leaves lid sleep as it is; that is worth
// reporting only while this application may have switched it off.
TEST_F(ClamshellHandBackTest, LidSleepIsLeftUndoneOnlyAfterASwitchOff) {
    start();
    const std::vector<HandBackPart> none;
    const std::vector<HandBackPart> lidSleep{HandBackPart::lidSleep};
    const std::pair<std::optional<bool>, std::vector<HandBackPart>> steps[] = {
        {std::nullopt, none}, {true, lidSleep}, {false, none}};
    for (const auto& [request, unfinished] : steps) {
        helper->hung = false;
        if (request) xpc->setClamshellSleepDisabled(*request, nullptr);
        main.advance(seconds(1));
        helper->hung = true;
        auto handBack = giveBackClamshellSleep(main, xpc);
        EXPECT_FALSE(handBack->waitFor(seconds(0)));
        EXPECT_EQ(handBack->unfinished(), unfinished);
    }
    link->killHelper();  // the questions left unanswered fail with the link
    main.runUntilIdle();
}

TEST_F(ClamshellHandBackTest, WithoutAHelperItFinishesAtOnce) {
    link->present = false;
    build();
    EXPECT_TRUE(giveBackClamshellSleep(main, xpc)->waitFor(seconds(0)));
    EXPECT_TRUE(giveBackClamshellSleep(main, nullptr)->isFinished());
}

}  // namespace
}  // namespace kelvara::app::testing
