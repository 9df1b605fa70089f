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

TEST_F(ClamshellHandBackTest, WithoutAHelperItFinishesAtOnce) {
    link->present = false;
    build();
    EXPECT_TRUE(giveBackClamshellSleep(main, xpc)->waitFor(seconds(0)));
    EXPECT_TRUE(giveBackClamshellSleep(main, nullptr)->isFinished());
}

}  // namespace
}  // namespace kelvara::app::testing
