// The shortcuts page: the sixteen rows in the page's order, the macOS 12
// texts, and the open button's hint.
#include <gtest/gtest.h>

#include "app/settings/PageScreenshot.h"
#include "app/settings/ShortcutsSettingsView.h"

namespace kelvara::app {
namespace {

// Checks the static row list. There must be exactly sixteen rows. The titles are compared as one
// vector, so order and text must both match. Every row's symbol must be a name the icon set knows,
// and a failing symbol is streamed into the failure message.
TEST(ShortcutsSettingsModelTest, SixteenRowsInThePagesOrder) {
    const auto& rows = ShortcutsSettingsModel::rows();
    ASSERT_EQ(rows.size(), 16u);
    std::vector<std::string> titles;
    for (const auto& r : rows) titles.push_back(r.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"充满至 100%", "暂停充电", "开始放电", "启动校准模式", "设置充电限制",
                                                "启用低电量模式", "禁用低电量模式", "启用航海模式", "禁用航海模式",
                                                "获取电量百分比", "获取充电限制", "获取当前状态", "获取温度",
                                                "设定低耗电模式", "设置 MagSafe LED", "设定高功率模式"}));
    // Index 4 is the fifth row in the list above, so this pins that row's explanation text.
    EXPECT_EQ(rows[4].explanation, "把充电上限设为 20%–100% 的任意值");
    for (const auto& r : rows) EXPECT_TRUE(ui::SymbolIcons::knows(r.symbol)) << r.symbol;
}

// The number given is the major macOS version. At 13 the list is shown and the notice must start
// with the given prefix, because rfind at position 0 is a starts-with test. At 12 the list is
// hidden and the whole unavailable text is compared.
TEST(ShortcutsSettingsModelTest, OlderSystemsSayTheListIsUnavailable) {
    ShortcutsSettingsModel ventura(13, nullptr);
    EXPECT_TRUE(ventura.listShown());
    EXPECT_EQ(ventura.headerNotice().rfind("以下动作已注册到系统「快捷指令」", 0), 0u);
    ShortcutsSettingsModel monterey(12, nullptr);
    EXPECT_FALSE(monterey.listShown());
    EXPECT_EQ(monterey.headerNotice(), "「快捷指令」集成需要 macOS 13 或更高版本，当前系统版本下不可用。");
}

// The opener records each URL and returns the shared flag. The first press fails and sets
// openFailed. The second press succeeds and clears it. Both presses ask for the same URL.
TEST(ShortcutsSettingsModelTest, AFailedOpenShowsTheHintUntilTheNextPressSucceeds) {
    std::vector<std::string> opened;
    bool succeeds = false;
    ShortcutsSettingsModel model(15, [&](const std::string& url) {
        opened.push_back(url);
        return succeeds;
    });
    EXPECT_FALSE(model.openFailed());
    model.openShortcutsApp();
    EXPECT_TRUE(model.openFailed());
    succeeds = true;
    model.openShortcutsApp();
    EXPECT_FALSE(model.openFailed());
    EXPECT_EQ(opened, (std::vector<std::string>{"shortcuts://", "shortcuts://"}));
}

TEST(ShortcutsSettingsViewTest, PageDrawsItsCardsAndTheHint) {
    test_support::ensureOffscreenApplication();
    for (bool dark : {false, true}) {
        // For each appearance, a version-15 page whose opener succeeds shows no hint. A version-12
        // page whose opener fails does show it. Each page is saved under its own screenshot name.
        ShortcutsSettingsView current(ShortcutsSettingsModel(15, [](const std::string&) { return true; }));
        current.openShortcutsApp();
        EXPECT_FALSE(current.hintShown());
        testing::saveScreenshot(current, "shortcuts-page", dark);

        ShortcutsSettingsView older(ShortcutsSettingsModel(12, [](const std::string&) { return false; }));
        older.openShortcutsApp();
        EXPECT_TRUE(older.hintShown());
        testing::saveScreenshot(older, "shortcuts-page-macos12", dark);
    }
    // Drawing a symbol name the icon set does not know during the screenshots would leave it in
    // this list.
    EXPECT_TRUE(ui::SymbolIcons::unknownNamesDrawn().empty());
}

}  // namespace
}  // namespace kelvara::app
