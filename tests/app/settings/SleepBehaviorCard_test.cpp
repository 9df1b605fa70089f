// The sleep-behaviour card: its rows over the sleep service and the
// preferences, and the lid-closed switch over the helper's two requests.
#include <gtest/gtest.h>

#include "BatteryCareFixture.h"

namespace kelvara::app::testing {
namespace {

struct SleepBehaviorCardTest : BatteryCareTest {
    SleepBehaviorCardState card() { return *state().sleepBehavior; }
    ClamshellSwitch& lid() { return page->clamshell(); }
};

TEST_F(SleepBehaviorCardTest, RowsFollowTheSleepServiceAndThePreferences) {
    open(BatteryCareFocus::sleep);
    auto s = card();
    EXPECT_TRUE(s.modes[0].selected);
    EXPECT_STREQ(s.modes[0].symbol(), "largecircle.fill.circle");
    EXPECT_STREQ(s.modes[1].symbol(), "circle");
    EXPECT_EQ(s.modes[0].outlineTone(), Tone(Tint::accent, 0.3));
    EXPECT_EQ(s.modes[1].fillTone(), Tone(Tint::controlBackground, 0.5));
    EXPECT_FALSE(s.showsBanner);
    EXPECT_EQ(s.displayOffExplanation, "跟随系统节能设置，不干预显示器息屏");

    sleep->isSleepPrevented = true;
    settings->displayOffWhenInactivePolicy = DisplayOffPolicy::keepOn;
    // Turning one lock on leaves the other switches as they are.
    settings->lockSettingsWhileSleepDisabled = true;
    main.runUntilIdle();
    s = card();
    EXPECT_TRUE(s.showsBanner);
    EXPECT_EQ(s.displayOffExplanation, "本应用运行期间阻止显示器因空闲而关闭");
    EXPECT_TRUE(s.lockSettingsWhileSleepDisabled);
    EXPECT_FALSE(s.completelyDisableSleep);
}

// A click on the selected row is sent again; the card filters nothing.
TEST_F(SleepBehaviorCardTest, ModeClicksAreAllSent) {
    open(BatteryCareFocus::sleep);
    std::vector<SleepMode> sent;
    auto sub = sleep->sleepMode.observeChanges([&](const SleepMode& m) { sent.push_back(m); });
    SleepBehaviorCardModel::modeClicked(*sleep, SleepMode::stopCharging);
    SleepBehaviorCardModel::modeClicked(*sleep, SleepMode::stopCharging);
    EXPECT_EQ(sent, (std::vector<SleepMode>{SleepMode::stopCharging, SleepMode::stopCharging}));
    main.runUntilIdle();
    EXPECT_TRUE(card().modes[1].selected);
}

// Unknown until the helper answers; a page without a helper keeps the switch
// off and disabled.
TEST_F(SleepBehaviorCardTest, LidSwitchIsUnknownUntilTheHelperAnswers) {
    open(BatteryCareFocus::sleep);
    EXPECT_FALSE(card().clamshellEnabled);
    EXPECT_FALSE(card().clamshellOn);
    page->appeared();
    EXPECT_EQ(clamshell.calls, std::vector<std::string>{"get"});
    clamshell.answerGet(std::nullopt);
    main.runUntilIdle();
    EXPECT_FALSE(card().clamshellEnabled);
    EXPECT_FALSE(card().showsClamshellMessage);

    page->appeared();
    clamshell.answerGet(true);
    // The answer is applied on a later turn of the main loop.
    EXPECT_FALSE(card().clamshellEnabled);
    main.runUntilIdle();
    EXPECT_TRUE(card().clamshellEnabled);
    EXPECT_TRUE(card().clamshellOn);
}

TEST_F(SleepBehaviorCardTest, SwitchingOnAsksFirstAndShowsTheHelpersAnswer) {
    open(BatteryCareFocus::sleep);
    page->appeared();
    clamshell.answerGet(false);
    main.runUntilIdle();

    lid().switchFlipped(true);
    EXPECT_TRUE(card().showsConfirmation);
    EXPECT_FALSE(card().clamshellOn);
    lid().cancel();
    EXPECT_FALSE(card().showsConfirmation);
    EXPECT_EQ(clamshell.calls, std::vector<std::string>{"get"});
    EXPECT_FALSE(card().showsClamshellMessage);

    lid().switchFlipped(true);
    lid().confirm();
    EXPECT_FALSE(card().showsConfirmation);
    EXPECT_EQ(clamshell.calls.back(), "set on");
    EXPECT_FALSE(card().clamshellOn);
    clamshell.answerSet(true, "合盖禁睡已开启");
    main.runUntilIdle();
    auto s = card();
    EXPECT_TRUE(s.clamshellOn);
    EXPECT_EQ(s.clamshellMessage, "合盖禁睡已开启");
    EXPECT_EQ(s.clamshellMessageTone.tint, Tint::orange);

    // Off needs no confirmation; a failure keeps the switch on, shows the
    // helper's text and asks the helper again.
    lid().switchFlipped(false);
    EXPECT_EQ(clamshell.calls.back(), "set off");
    clamshell.answerSet(false, "合盖禁睡设置失败（IOPMrootDomain 调用出错）");
    main.runUntilIdle();
    s = card();
    EXPECT_TRUE(s.clamshellOn);
    EXPECT_EQ(s.clamshellMessage, "合盖禁睡设置失败（IOPMrootDomain 调用出错）");
    EXPECT_EQ(s.clamshellMessageTone.tint, Tint::orange);
    EXPECT_EQ(clamshell.calls.back(), "get");
    clamshell.answerGet(true);

    lid().switchFlipped(false);
    clamshell.answerSet(true, "合盖禁睡已关闭（恢复系统默认）");
    main.runUntilIdle();
    s = card();
    EXPECT_FALSE(s.clamshellOn);
    EXPECT_EQ(s.clamshellMessage, "合盖禁睡已关闭（恢复系统默认）");
    EXPECT_EQ(s.clamshellMessageTone.tint, Tint::secondary);
}

// Without a helper link the request fails at once; its text shows in the
// secondary colour and the read that follows leaves the switch disabled.
TEST_F(SleepBehaviorCardTest, NoLinkShowsItsTextAndTheSwitchTurnsUnknown) {
    open(BatteryCareFocus::sleep);
    page->appeared();
    clamshell.answerGet(false);
    main.runUntilIdle();
    lid().switchFlipped(true);
    lid().confirm();
    clamshell.answerSet(false, "未连接到 Helper");
    main.runUntilIdle();
    EXPECT_EQ(card().clamshellMessage, "未连接到 Helper");
    EXPECT_EQ(card().clamshellMessageTone.tint, Tint::secondary);
    clamshell.answerGet(std::nullopt);
    main.runUntilIdle();
    EXPECT_FALSE(card().clamshellEnabled);
    EXPECT_FALSE(card().clamshellOn);
    EXPECT_EQ(card().clamshellMessage, "未连接到 Helper");
}

TEST_F(SleepBehaviorCardTest, RepliesAfterThePageIsGoneChangeNothing) {
    open(BatteryCareFocus::sleep);
    page->appeared();
    lid().switchFlipped(false);
    close();
    clamshell.answerGet(true);
    clamshell.answerSet(false, "合盖禁睡设置失败（IOPMrootDomain 调用出错）");
    main.runUntilIdle();
    EXPECT_EQ(clamshell.calls, (std::vector<std::string>{"get", "set off"}));
}

}  // namespace
}  // namespace kelvara::app::testing
