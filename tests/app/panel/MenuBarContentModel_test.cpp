/*
 * Tests for the panel content model without Qt widgets. They cover its static rules (which widgets
 * show and in what order, and how tall the list may be) and the model built over the fixture's
 * services. The model tests check how height reports reach the host's size callback, how the
 * charge bar and the typed limit reach the engine, how the header buttons work, when notices and
 * banners appear, and how the power-mode and helper-banner widgets act. Engine commands are queued
 * on `main`, so the tests run it until idle before reading engine state.
 */
#include "app/panel/MenuBarContentModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MenuBarContentFixture.h"

namespace kelvara::app {
namespace {

using testing::MenuBarContentTest;
using K = PopoverWidgetKey;

TEST(MenuBarContentRulesTest, WidgetSelectionFollowsTheNormalisedOrderAndSwitches) {
    SettingsManager settings(nullptr, nullptr, nullptr);
    // Defaults: high usage and specs on.
    EXPECT_EQ(MenuBarContentModel::shownWidgets(settings), (std::vector<K>{K::highUsage, K::specs}));

    settings.popoverWidgetOrder = std::vector<std::string>{"health", "bogus", "ports", "specs", "health"};
    settings.showHealthInPopover = true;
    settings.showPortsInPopover = true;
    settings.popoverShowCapacityGraph = true;
    // Unknown and repeated names dropped, missing keys appended in their fixed order.
    EXPECT_EQ(MenuBarContentModel::shownWidgets(settings),
              (std::vector<K>{K::health, K::ports, K::specs, K::highUsage, K::capacityGraph}));

    // Once every key is disabled the result is empty, even though the stored order still names
    // widgets.
    for (const auto& raw : allKeys()) setEnabled(*fromRawText<K>(raw), false, settings);
    EXPECT_TRUE(MenuBarContentModel::shownWidgets(settings).empty());
}

// Every case fits height = min(content, max(120, maximum − 129 − (edit ? editPanel : 0))); e.g.
// 320, 900, edit, 300: 320 − 129 − 300 is negative, so the floor 120 applies, and 120 < 900 gives
// 120.
TEST(MenuBarContentRulesTest, ListHeightRule) {
    struct Case {
        double maximum, content;
        bool edit;
        double editPanel, height;
    };
    for (const Case c : {
             Case{1200, 400, false, 180, 400},   // shorter than allowed: as tall as the content
             Case{600, 900, false, 180, 471},    // 600 − 129
             Case{600, 900, true, 180, 291},     // less the edit panel
             Case{320, 900, false, 180, 191},    // the host's smallest maximum
             Case{320, 900, true, 300, 120},     // far below the floor: 120
             Case{320, 90, true, 300, 90},       // short content stays short
             Case{1200, 900, true, 180, 891},
         }) {
        EXPECT_DOUBLE_EQ(MenuBarContentModel::listHeight(c.maximum, c.content, c.edit, c.editPanel), c.height)
            << c.maximum << " " << c.content << " " << c.edit;
    }
}

struct ContentModelTest : MenuBarContentTest {
    std::unique_ptr<MenuBarContentModel> model;
    // Starts the engine before the model exists, then clears `calls`, so a callback fired during
    // construction is not counted by any test.
    void make(double maximumHeight = 1200) {
        start(70);
        model = std::make_unique<MenuBarContentModel>(services(maximumHeight));
        calls.clear();
    }
};

TEST_F(ContentModelTest, HeightReportsBeyondHalfAPointResizeTheHost) {
    make(600);
    // Starting figure from the test's own expectation; the half-point band around it is checked
    // next.
    EXPECT_DOUBLE_EQ(model->widgetContentHeight(), 180);
    // Reports within half a point of the current height, and infinite or NaN ones, return false
    // and do not call the host.
    EXPECT_FALSE(model->reportWidgetHeight(180.5));
    EXPECT_FALSE(model->reportWidgetHeight(179.5));
    EXPECT_FALSE(model->reportWidgetHeight(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(model->reportWidgetHeight(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(model->reportWidgetHeight(900));
    // A maximum of 600 leaves 600 − 129 = 471, less than the 900 reported.
    EXPECT_DOUBLE_EQ(model->listHeight(), 471);
    EXPECT_TRUE(model->reportEditHeight(250));
    EXPECT_EQ(calls, (std::vector<std::string>{"size", "size"}));

    // Entering edit mode is a size change of its own and shrinks the list.
    calls.clear();
    settings->popoverEditMode = true;
    model->refresh();
    EXPECT_EQ(calls, std::vector<std::string>{"size"});
    // 600 − 129 − 250, the edit height reported just above.
    EXPECT_DOUBLE_EQ(model->listHeight(), 221);
    model->refresh();  // no change, no report
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ContentModelTest, ChargeBarCommitReachesTheEngine) {
    make();
    EXPECT_EQ(model->lowerBound(), 80);
    EXPECT_EQ(model->barInput().lowerBound, 80);
    // A preview changes only the pill text; the engine keeps its limit until `barLimitChanged`
    // commits.
    model->barPreviewChanged(88);
    model->refresh();
    EXPECT_EQ(model->header().pillText(), "限制：88%");
    model->barLimitChanged(88);
    model->barPreviewChanged(std::nullopt);
    // The commit is queued on `main`, so the engine limit only changes after the loop runs.
    main.runUntilIdle();
    EXPECT_EQ(engine->chargeLimit(), 88);
    model->refresh();
    EXPECT_EQ(model->header().pillText(), "限制：88%");
    EXPECT_EQ(model->barInput().chargeLimit, 88);

    // Allowing limits below 80 moves the lower bound from 80 to 20, and both the model and the
    // header input follow it after `refresh`.
    engine->setAllowChargeLimitsBelow80(true);
    model->refresh();
    EXPECT_EQ(model->lowerBound(), 20);
    EXPECT_EQ(model->header().input().lowerBound, 20);
}

TEST_F(ContentModelTest, TypedLimitReachesTheEngineClamped) {
    make();
    engine->setAllowChargeLimitsBelow80(true);
    model->refresh();
    auto& header = model->header();
    header.beginEditing();
    header.setLimitDraft("5");
    header.commitLimitDraft();
    // Typed 5 is below the lower bound of 20 and is raised to it.
    EXPECT_EQ(engine->chargeLimit(), 20);
    header.beginEditing();
    header.setLimitDraft("\xEF\xBC\x99\xEF\xBC\x90");  // full-width ９０
    header.commitLimitDraft();
    EXPECT_EQ(engine->chargeLimit(), 90);
}

// Full charge toggles: the first press sets 100, the second goes back to 80, and `active` shows
// the full-charge state after a refresh.
TEST_F(ContentModelTest, HeaderButtonsDriveTheEngine) {
    make();
    model->refresh();
    EXPECT_TRUE(model->header().input().isConnected);
    model->header().pressFullCharge();
    EXPECT_EQ(engine->chargeLimit(), 100);
    model->refresh();
    EXPECT_TRUE(model->header().fullChargeButton().active);
    model->header().pressFullCharge();
    EXPECT_EQ(engine->chargeLimit(), 80);
    model->header().pressDischarge();
    EXPECT_TRUE(engine->autoDischargeEnabled());
    model->header().pressSettings();
    EXPECT_EQ(calls, std::vector<std::string>{"open settings"});
}

TEST_F(ContentModelTest, NoticesAndBanners) {
    make();
    EXPECT_FALSE(model->nativeLimitNotice());
    engine->nativeLimitNotice = std::string("系统上限通知");
    EXPECT_EQ(model->nativeLimitNotice(), "系统上限通知");

    EXPECT_FALSE(model->showsHelperBanner());
    engine->shouldShowHelperSetupBanner = true;
    EXPECT_TRUE(model->showsHelperBanner());

    // No check yet, then one whose only warning is the native limit.
    EXPECT_FALSE(model->systemCheckBanner());
    systemCheck = BannerCheckResult{{{"充电上限", true}}};
    EXPECT_TRUE(model->systemCheckBanner());
    nativeReady = true;
    EXPECT_FALSE(model->systemCheckBanner());
    systemCheck = BannerCheckResult{{{"充电上限", true}, {"优化电池充电", true}}};
    ASSERT_TRUE(model->systemCheckBanner());
    EXPECT_EQ(model->systemCheckBanner()->warningSummary(), "「优化电池充电」已开启，可能影响充电控制");
    // Turning the setting off hides the banner even though a warning is still present.
    settings->showSystemCheck = false;
    EXPECT_FALSE(model->systemCheckBanner());

    // Without a check service there is never a banner.
    auto bare = services();
    bare.systemCheck = nullptr;
    settings->showSystemCheck = true;
    MenuBarContentModel withoutCheck(bare);
    EXPECT_FALSE(withoutCheck.systemCheckBanner());
}

// The label reads the battery snapshot; a press goes through the engine, so
// the engine's own flag (what the next press reads) follows the helper's answer.
TEST_F(ContentModelTest, PowerModeLabelReadsTheSnapshotAndThePressSwitchesThroughTheEngine) {
    make();
    BatteryStatus status = battery->status();
    status.isLowPowerMode = true;
    battery->status = status;
    // The label comes from the snapshot alone, while the engine flag is still false.
    EXPECT_EQ(model->powerModeWidget().stateText, "低电量模式已开启");
    EXPECT_FALSE(engine->isLowPowerModeEnabled());

    model->pressPowerMode();
    main.runUntilIdle();
    EXPECT_TRUE(engine->isLowPowerModeEnabled());
    // Each successful switch is also stored in the defaults under `isLowPowerModeEnabled`.
    EXPECT_EQ(defaults->object("isLowPowerModeEnabled"), platform::PropertyValue::boolean(true));
    model->pressPowerMode();
    main.runUntilIdle();
    EXPECT_FALSE(engine->isLowPowerModeEnabled());
    EXPECT_EQ(defaults->object("isLowPowerModeEnabled"), platform::PropertyValue::boolean(false));
    EXPECT_EQ(engine->lastError(), std::nullopt);

    // Without the helper the flag stays and the engine shows an error.
    link->present = false;
    xpc->disconnect();
    model->pressPowerMode();
    main.runUntilIdle();
    EXPECT_FALSE(engine->isLowPowerModeEnabled());
    EXPECT_TRUE(engine->lastError());

    status.isLowPowerMode = false;
    battery->status = status;
    EXPECT_EQ(model->powerModeWidget().stateText, "已关闭");
}

TEST_F(ContentModelTest, HelperBannerInstallsThroughTheEngine) {
    make();
    model->refresh();
    // The fixture's connected XPC shows as installed; a reinstall then clears the banner message
    // and calls the host's install notice once.
    EXPECT_TRUE(model->helperBanner().input().installed);  // connected
    model->helperBanner().press(HelperBannerModel::Action::reinstall);
    main.runUntilIdle();
    EXPECT_EQ(model->helperBanner().message(), "");
    EXPECT_EQ(calls, std::vector<std::string>{"install notice"});
}

}  // namespace
}  // namespace kelvara::app
