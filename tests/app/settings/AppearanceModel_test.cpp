/*
 * These tests run against AppearanceModel through the AppearanceTest fixture. They check the
 * page's fixed tables (card order and spacing, display rows and their preferences, description
 * lines), the slider conversions, the accent choice, and the helper card's forms. Actions that
 * finish later are driven with main.runUntilIdle() or advance(), so each test can check the
 * message shown at once and then the result. Several tests drop or replace the model while work is
 * still pending, to check that late completions still reach the engine but no longer update the
 * destroyed page.
 */
#include "app/settings/AppearanceModel.h"

#include <gtest/gtest.h>

#include "app/charge/XPCClient.h"
#include "app/settings/AppearanceFixture.h"

namespace kelvara::app {
namespace {

using testing::AppearanceTest;

// Order and spacing are checked together by position: spacing[i] belongs to members[i].
TEST_F(AppearanceTest, CardsInOrderWithTheirSpacing) {
    std::vector<std::string> members;
    std::vector<double> spacing;
    for (const auto& card : AppearanceModel::cards()) {
        members.push_back(card.member);
        spacing.push_back(card.spacing);
    }
    EXPECT_EQ(members, (std::vector<std::string>{
                           "privilegedHelperSection", "systemIntegrationSection", "visualEffectsSection",
                           "magsafeLEDSection", "mainIconOptionsSection", "batteryHealthDisplaySection",
                           "batterySpecDisplaySection", "adapterInfoSection", "stavioStatusSection",
                           "menuBarLayoutSection", "rightClickSection", "flipDockSection", "quickActionsSection",
                           "shortcutsSection", "desktopGraphSection", "accentColorSection", "softwareUpdateSection",
                           "supportSection"}));
    // Most cards are spaced 12. The exceptions are menuBarLayoutSection at 16, flipDockSection at
    // 0, and shortcutsSection and desktopGraphSection at 10.
    EXPECT_EQ(spacing, (std::vector<double>{12, 12, 12, 12, 12, 12, 12, 12, 12, 16, 12, 0, 12, 10, 10, 12, 12, 12}));
}

// Every display row writes exactly its own preference.
TEST_F(AppearanceTest, EveryDisplayRowBindsItsPreference) {
    // Comparing pointers to members ties each title to one specific Published<bool> field, so two
    // rows bound to the same preference, or swapped bindings, make the test fail.
    const std::vector<std::pair<std::string, Published<bool> SettingsManager::*>> expected{
        {"在图标内显示百分比", &SettingsManager::showPercentageInIcon},
        {"低电量时变色", &SettingsManager::lowPowerColorEnabled},
        {"最大容量", &SettingsManager::showMaxCapacity},
        {"全充容量 (mAh)", &SettingsManager::showMacOSCapacity},
        {"设计容量 (mAh)", &SettingsManager::showMacOSStatus},
        {"循环次数", &SettingsManager::showCycleCount},
        {"温度", &SettingsManager::showTemperature},
        {"剩余时间", &SettingsManager::showTimeRemaining},
        {"电流", &SettingsManager::showCurrent},
        {"电压", &SettingsManager::showVoltage},
        {"功率", &SettingsManager::showPower},
        {"系统负载", &SettingsManager::showSystemLoad},
        {"显示适配器信息", &SettingsManager::showAdapterInfo},
        {"充电限制状态", &SettingsManager::showChargeLimitStatus},
        {"航海模式状态", &SettingsManager::showSailingStatus},
        {"校准状态", &SettingsManager::showCalibrationStatus},
    };
    std::vector<std::pair<std::string, Published<bool> SettingsManager::*>> rows;
    for (const auto& card : AppearanceModel::displayCards()) {
        for (const auto& row : card.rows) rows.emplace_back(row.title, row.preference);
    }
    EXPECT_EQ(rows, expected);
}

TEST_F(AppearanceTest, SlidersShowStoredValuesAndWriteWholeSteps) {
    settings->updateInterval = 75;  // outside 1...60: shown, not written
    EXPECT_EQ(model->updateIntervalLabel(), "75 秒");
    EXPECT_EQ(model->updateIntervalSliderValue(), 75);
    EXPECT_EQ(settings->updateInterval(), 75);
    // 12.9 becomes 12, while the spacing slider below turns 9.6 into 10. The interval truncates,
    // but the spacing goes to the nearest whole step.
    model->updateIntervalSliderMoved(12.9);
    EXPECT_EQ(settings->updateInterval(), 12);  // truncated

    model->itemSpacingSliderMoved(9.6);
    EXPECT_EQ(settings->menuItemSpacing(), 10.0);
    EXPECT_EQ(model->itemSpacingLabel(), "10 pt");
}

TEST_F(AppearanceTest, RightClickLineAndAccentChipFollowThePreference) {
    const std::vector<std::tuple<RightClickBehavior, std::string>> lines{
        {RightClickBehavior::openMenu, "右键点击时打开下拉菜单，与左键行为相同"},
        {RightClickBehavior::quickToggle, "右键点击时快速切换充电限制开关"},
        {RightClickBehavior::showApp, "右键点击时显示应用主窗口"},
    };
    for (const auto& [behavior, line] : lines) EXPECT_EQ(AppearanceModel::rightClickDescription(behavior), line);

    // Collects every accent choice the model reports as selected, so the expectations also prove
    // exactly one choice is selected.
    const auto selected = [&] {
        std::vector<AccentColorChoice> out;
        for (auto c : allCases<AccentColorChoice>()) {
            if (model->isAccentSelected(c)) out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(selected(), (std::vector{AccentColorChoice::system}));
    model->chooseAccent(AccentColorChoice::blue);
    EXPECT_EQ(selected(), (std::vector{AccentColorChoice::blue}));
    // A reset needs both the question and the confirmation; afterwards the accent is back to
    // system.
    model->askToResetAll();
    model->confirmResetAll();
    EXPECT_EQ(selected(), (std::vector{AccentColorChoice::system}));

    // A stored value matching no case reads as the system accent.
    defaults->set("accentColorChoice", platform::PropertyValue::string("teal"));
    // A fresh SettingsManager over the same defaults is needed to read the raw stored string,
    // rather than the live value the fixture's manager already holds.
    SettingsManager reread(defaults, nullptr, nullptr);
    EXPECT_EQ(reread.accentColorChoice(), AccentColorChoice::system);
}

TEST_F(AppearanceTest, FreshPageStateAndShortcuts) {
    EXPECT_FALSE(model->quickActionFeedback);
    EXPECT_FALSE(model->supportFeedback);
    EXPECT_FALSE(model->helperMessage);
    EXPECT_FALSE(model->resetAllConfirmation);
    EXPECT_FALSE(model->showUninstallConfirmation);
    EXPECT_EQ(model->supportCategory, SupportCategory::general);
    model->openShortcuts();
    // Exactly one URL goes to the simulated machine's workspace, and nothing else is opened.
    ASSERT_EQ(machine.workspace().opened().size(), 1u);
    EXPECT_EQ(machine.workspace().opened()[0].url, "shortcuts://");
}

TEST_F(AppearanceTest, HelperCardForms) {
    struct Case {
        const char* name;
        bool connected, registered;
        std::optional<int> registration;
        bool installed;
        std::string line;
        bool openSettings;
    };
    // Both uninstalled forms share this line; only the Open System Settings button tells them
    // apart.
    const std::string missing =
        "放电、SMC 充电控制与合盖禁睡将无法使用。请用下方按钮安装：推荐「用管理员密码安装」，一次授权立即生效。";
    // installed follows the registered flag, not the connection. The Open System Settings button
    // appears only when the helper is unregistered and the registration status is 2.
    const std::vector<Case> cases{
        {"connected", true, true, 1, true, "已连接：放电与 SMC 充电控制可用", false},
        {"awaiting approval", false, true, 2, true, "已安装但尚未连接（守护进程：待批准）——正在自动重连", false},
        {"not installed, no registration status", false, false, std::nullopt, false, missing, false},
        {"not installed, approval required", false, false, 2, false, missing, true},
    };
    // This text appears verbatim inside the awaiting-approval line.
    daemonStatus = "待批准";
    for (const auto& c : cases) {
        xpc->isConnected = c.connected;
        xpc->isHelperInstalled = c.registered;
        installer->status = c.registration;
        EXPECT_EQ(model->isHelperInstalled(), c.installed) << c.name;
        EXPECT_EQ(model->helperStatusLine(), c.line) << c.name;
        EXPECT_EQ(model->showsOpenSystemSettings(), c.openSettings) << c.name;
    }
}

// The status box follows the link itself (not only the engine's changes).
TEST_F(AppearanceTest, PageRedrawsWhenTheLinkChanges) {
    int redraws = 0;
    auto sub = model->changed.connect([&] { ++redraws; });
    // Toggling each value guarantees a real change whatever the starting state, so each flip
    // should produce exactly one changed signal.
    xpc->isConnected = !xpc->isConnected();
    xpc->isHelperInstalled = !xpc->isHelperInstalled();
    EXPECT_EQ(redraws, 2);
}

TEST_F(AppearanceTest, HelperMessagesThroughTheActions) {
    // The pair is (success, message). On success the model prefixes the message with its own
    // submitted text; on failure, below, the message is shown as is.
    installer->registered = {true, "安装成功"};
    model->helperMessage = "earlier";
    model->installHelper();
    EXPECT_FALSE(model->helperMessage);  // cleared; the result comes a turn later
    main.runUntilIdle();
    EXPECT_EQ(model->helperMessage, "已提交安装：安装成功");

    installer->registered = {false, "Helper 注册失败：x"};
    model->installHelper();
    main.runUntilIdle();
    EXPECT_EQ(model->helperMessage, "Helper 注册失败：x");

    installer->adminInstalled = {false, "安装失败（取消或拒绝）：no"};
    model->installHelperWithAdmin();
    // The admin path shows a waiting line at once, before the run loop delivers the result.
    EXPECT_EQ(model->helperMessage, "正在请求管理员授权…");
    main.runUntilIdle();
    EXPECT_EQ(model->helperMessage, "安装失败（取消或拒绝）：no");

    model->openLoginItemsSettings();
    // Opening the Login Items settings leaves the previous message in place.
    EXPECT_EQ(model->helperMessage, "安装失败（取消或拒绝）：no");

    model->askToUninstallHelper();
    EXPECT_TRUE(model->showUninstallConfirmation);
    model->cancelUninstallHelper();
    EXPECT_FALSE(model->showUninstallConfirmation);
    EXPECT_EQ(model->helperMessage, "安装失败（取消或拒绝）：no");
    // Cancelling only closes the question; nothing is unregistered and the message stays.
    EXPECT_TRUE(unregistered.empty());

    model->askToUninstallHelper();
    model->confirmUninstallHelper();
    EXPECT_EQ(model->helperMessage, "正在卸载（可能需要一次管理员授权）…");
    // Virtual time moves forward so the uninstall can finish; it is then counted once, and the
    // waiting line has been replaced.
    advance(5);
    EXPECT_EQ(unregistered.size(), 1u);
    EXPECT_NE(model->helperMessage, "正在卸载（可能需要一次管理员授权）…");
}

// An uninstall that completes after the window dropped the page writes
// nowhere.
TEST_F(AppearanceTest, LateCompletionAfterThePageIsGone) {
    // The uninstall is confirmed without asking first, and an install is queued behind it, so both
    // are pending when the model is destroyed.
    model->confirmUninstallHelper();
    model->installHelper();
    model.reset();
    advance(5);
    // The engine-side uninstall still runs exactly once, and the test completes without the
    // callback touching the destroyed model.
    EXPECT_EQ(unregistered.size(), 1u);
}

// The last-check row reads the stored date. A check started on the page
// stores the checker's time once it ends, so the row shows that check and
// not the one before; a page gone by then stores nothing.
TEST_F(AppearanceTest, ACheckFromThePageMovesTheLastCheckRow) {
    // The fake checker counts how often it is started, reports itself as checking, and keeps the
    // done callback so the test decides when the check ends.
    UpdateCheckState state;
    std::function<void()> ended;
    int started = 0;
    auto s = services();
    s.updateState = [&] { return state; };
    s.checkForUpdates = [&](std::function<void()> done) {
        ++started;
        state.isChecking = true;
        ended = std::move(done);
    };
    model = std::make_unique<AppearanceModel>(s);
    EXPECT_EQ(model->lastCheckText(), "从未检查");
    // A date 26 hours back; the label must match the static formatter's output for that same date.
    const WallTime earlier = clock.wallNow() - std::chrono::hours(26);
    settings->lastUpdateCheckDate = earlier;
    EXPECT_EQ(model->lastCheckText(), AppearanceModel::lastCheckText(earlier));

    model->checkForUpdates();
    model->checkForUpdates();  // a second press while it runs starts nothing
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(ended);
    // The checker's state is rewritten as a finished check, so done() must copy its lastCheckDate
    // into settings.
    state = UpdateCheckState{};
    state.latestVersion = "1.4.2";
    state.currentVersion = "1.4.2";
    state.lastCheckDate = clock.wallNow();
    ended();
    EXPECT_EQ(settings->lastUpdateCheckDate(), clock.wallNow());
    EXPECT_EQ(model->lastCheckText(), AppearanceModel::lastCheckText(clock.wallNow()));

    // State was reset with isChecking false, so this third press starts a new check. The model is
    // then destroyed before that check's done() runs with a date one hour later; the stored date
    // must stay unchanged.
    model->checkForUpdates();
    model.reset();
    state.lastCheckDate = clock.wallNow() + std::chrono::hours(1);
    ended();
    EXPECT_EQ(settings->lastUpdateCheckDate(), clock.wallNow());
}

TEST_F(AppearanceTest, MagSafeModeIsSentOncePerChangeNeverOnOpening) {
    // The old model is dropped first, so this change happens while no page exists and is never
    // sent.
    model.reset();
    settings->magsafeLEDMode = MagSafeLEDMode::alwaysOff;  // before the page: not its business
    model = std::make_unique<AppearanceModel>(services());
    // Virtual time moves forward so any send the new page might have queued on opening would
    // happen; none should.
    advance(1);
    EXPECT_EQ(helper->count("setMagSafeLEDMode alwaysOff"), 0);
    // Two equal writes in a row lead to exactly one helper command.
    settings->magsafeLEDMode = MagSafeLEDMode::alwaysOn;
    settings->magsafeLEDMode = MagSafeLEDMode::alwaysOn;
    advance(1);
    EXPECT_EQ(helper->count("setMagSafeLEDMode alwaysOn"), 1);
    EXPECT_STREQ(AppearanceModel::magSafeDescription(settings->magsafeLEDMode()), "始终开启指示灯");
}

}  // namespace
}  // namespace kelvara::app
