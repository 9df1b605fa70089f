/*
 * Checks the header model of the charge control panel, the helper banner model and the
 * system-check result. HeaderFixture and BannerFixture wire each model's actions to lambdas that
 * log a word into calls, so tests compare the logged sequence with what the model should trigger.
 * Header tests fill in, push it with set and query the button and pill descriptions. Banner tests
 * press actions, keep the completion handed to the install actions, call it by hand and then drain
 * a ManualExecutor to show that results land only when the main executor runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panel/BannerCheckResult.h"
#include "app/panel/ChargeControlHeaderModel.h"
#include "app/panel/HelperBannerModel.h"
#include "base/ManualExecutor.h"

namespace kelvara::app {
namespace {

struct HeaderFixture {
    std::vector<std::string> calls;
    // Actions in order: set limit, toggle discharge, full charge, open settings.
    ChargeControlHeaderModel model{ChargeControlHeaderActions{
        [this](std::int64_t v) { calls.push_back("limit " + std::to_string(v)); },
        [this](bool on) { calls.push_back(on ? "discharge on" : "discharge off"); },
        [this] { calls.push_back("full"); }, [this] { calls.push_back("settings"); }}};
    ChargeControlHeaderInput in;

    // The model only sees changes to in after set() is called again.
    void set() { model.setInput(in); }
};

TEST(ChargeControlHeaderTest, LowerBound) {
    // Only the false/true pair gives 20; both other combinations give 80.
    EXPECT_EQ(ChargeControlHeaderModel::lowerBound(true, true), 80);
    EXPECT_EQ(ChargeControlHeaderModel::lowerBound(false, true), 20);
    EXPECT_EQ(ChargeControlHeaderModel::lowerBound(false, false), 80);
}

TEST(ChargeControlHeaderTest, PillShowsDragPreviewOverCommittedLimit) {
    HeaderFixture f;
    f.in.chargeLimit = 80;
    f.in.lowerBound = 20;
    f.set();
    EXPECT_EQ(f.model.pillText(), "限制：80%");
    EXPECT_EQ(f.model.pillTooltip(), "点击直接输入目标百分比（20…100%）");
    // A drag preview replaces the committed limit in the pill until it is cleared with nullopt.
    f.model.setLimitDragPreview(87);
    EXPECT_EQ(f.model.pillText(), "限制：87%");
    f.model.setLimitDragPreview(std::nullopt);
    EXPECT_EQ(f.model.pillText(), "限制：80%");
}

TEST(ChargeControlHeaderTest, DischargeButtonFollowsTheHelperLink) {
    HeaderFixture f;
    f.in.chargeLimit = 75;
    f.in.isConnected = false;
    f.set();
    auto b = f.model.dischargeButton();
    EXPECT_EQ(b.title, "放电模式");
    EXPECT_EQ(b.symbol, "minus.circle");
    // Without a helper connection the button is disabled and dimmed to 0.45, and pressing it
    // triggers nothing.
    EXPECT_FALSE(b.enabled);
    EXPECT_DOUBLE_EQ(b.opacity, 0.45);
    EXPECT_EQ(b.tooltip, "放电需要特权辅助工具，当前未连接（点下方“安装”）");
    f.model.pressDischarge();
    EXPECT_TRUE(f.calls.empty());

    f.in.isConnected = true;
    f.in.autoDischargeEnabled = true;
    f.set();
    b = f.model.dischargeButton();
    EXPECT_TRUE(b.enabled);
    EXPECT_TRUE(b.active);
    EXPECT_DOUBLE_EQ(b.opacity, 1.0);
    EXPECT_EQ(b.tooltip, "将电池放电至充电上限（75%），到达后自动停止并转入直通供电（电源直接供电，电池不充不放）。");
    // Pressing sends the opposite of autoDischargeEnabled, so an active button turns discharge
    // off; the tooltip quotes the 75 from chargeLimit.
    f.model.pressDischarge();
    EXPECT_EQ(f.calls, std::vector<std::string>{"discharge off"});
}

TEST(ChargeControlHeaderTest, FullChargeAndSettingsButtons) {
    HeaderFixture f;
    f.in.chargeLimit = 80;
    f.set();
    auto b = f.model.fullChargeButton();
    EXPECT_EQ(b.title, "充满");
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.tooltip, "将电池充电至100%");

    // A limit of 100 marks full charge as active, and the tooltip names fullChargeRestoreLimit as
    // the limit it would return to.
    f.in.chargeLimit = 100;
    f.in.fullChargeRestoreLimit = 85;
    f.set();
    b = f.model.fullChargeButton();
    EXPECT_TRUE(b.active);
    EXPECT_EQ(b.tooltip, "取消充满，恢复限制 85%");
    f.model.pressFullCharge();
    f.model.pressSettings();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"full", "settings"}));
}

struct BannerFixture {
    ManualExecutor main;
    std::vector<std::string> calls;
    // Holds the last completion handed to either install action, so a test can finish that install
    // later.
    HelperBannerActions::Completion pending;
    // Actions in order: retry, install, install with admin, open login items, notice. The model
    // posts results through main.
    HelperBannerModel model{main, HelperBannerActions{
                                      [this] { calls.push_back("retry"); },
                                      [this](HelperBannerActions::Completion c) {
                                          calls.push_back("install");
                                          pending = std::move(c);
                                      },
                                      [this](HelperBannerActions::Completion c) {
                                          calls.push_back("admin");
                                          pending = std::move(c);
                                      },
                                      [this] { calls.push_back("login items"); },
                                      [this] { calls.push_back("notice"); }}};

    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& b : model.buttons()) out.push_back(b.title);
        return out;
    }
};

TEST(HelperBannerTest, TextAndButtonsPerVariant) {
    BannerFixture f;
    f.model.setInput({false, "未注册", false});
    EXPECT_EQ(f.model.text(), "放电与 SMC 充电控制需要特权辅助工具（当前：未注册）");
    EXPECT_EQ(f.titles(), (std::vector<std::string>{"安装", "用管理员密码安装"}));

    f.model.setInput({true, "已启用", false});
    EXPECT_EQ(f.model.text(), "特权辅助工具已部署但未连上（当前：已启用），正在重试…");
    EXPECT_EQ(f.titles(), (std::vector<std::string>{"立即重试", "重新安装"}));

    // The third field adds the system settings button as a third entry.
    f.model.setInput({true, "等待批准", true});
    EXPECT_EQ(f.titles(), (std::vector<std::string>{"立即重试", "重新安装", "打开系统设置"}));
    f.model.press(HelperBannerModel::Action::openSystemSettings);
    EXPECT_EQ(f.calls, std::vector<std::string>{"login items"});
}

TEST(HelperBannerTest, InstallResultsLandOnTheMainExecutor) {
    BannerFixture f;
    f.model.press(HelperBannerModel::Action::retry);
    EXPECT_EQ(f.model.message(), "正在重连…");

    f.model.press(HelperBannerModel::Action::install);  // clears the message
    EXPECT_FALSE(f.model.message());
    // Calling the completion does not change the model directly; its effect waits on the executor.
    f.pending(true, "等待批准");
    EXPECT_FALSE(f.model.message());  // not before the main executor runs it
    f.main.runUntilIdle();
    EXPECT_EQ(f.model.message(), "已提交安装：等待批准");

    f.model.press(HelperBannerModel::Action::install);
    f.pending(false, "注册失败");
    f.main.runUntilIdle();
    EXPECT_EQ(f.model.message(), "注册失败");

    // Reinstall goes through the admin action and shows its waiting text at once, unlike install.
    f.model.press(HelperBannerModel::Action::reinstall);
    EXPECT_EQ(f.model.message(), "正在请求管理员授权…");
    f.pending(true, "安装完成");
    f.main.runUntilIdle();
    EXPECT_EQ(f.model.message(), "安装完成");

    f.model.press(HelperBannerModel::Action::installWithAdmin);
    f.pending(false, "已取消");
    f.main.runUntilIdle();
    EXPECT_EQ(f.model.message(), "已取消");
    // notice follows only the two installs whose completion reported true; the failed and
    // cancelled ones log nothing after their action.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"retry", "install", "notice", "install", "admin", "notice", "admin"}));
}

TEST(HelperBannerTest, LateResultAfterTheBannerIsGoneIsDropped) {
    ManualExecutor main;
    HelperBannerActions::Completion pending;
    {
        HelperBannerActions actions;
        actions.installHelper = [&](HelperBannerActions::Completion c) { pending = std::move(c); };
        HelperBannerModel model(main, actions);
        model.press(HelperBannerModel::Action::install);
    }
    // The model is gone by now, so running the posted result must leave it alone; only
    // installHelper is set, and the other actions stay empty.
    pending(true, "x");
    main.runUntilIdle();  // must not touch the destroyed model
}

TEST(SystemCheckBannerTest, SummaryAndNativeLimitFilter) {
    BannerCheckResult r{{{"充电上限", true}, {"优化电池充电", true}, {"低电量模式", false}}};
    EXPECT_TRUE(r.hasWarnings());
    // Enabled items are joined in order into the summary; disabled ones are left out.
    EXPECT_EQ(r.warningSummary(), "「充电上限、优化电池充电」已开启，可能影响充电控制");
    // filtered(true) drops the native-limit entry, so a result holding only that entry has no
    // warnings once filtered, and an empty result never warns.
    EXPECT_EQ(r.filtered(true).warningSummary(), "「优化电池充电」已开启，可能影响充电控制");

    BannerCheckResult onlyNative{{{"充电上限", true}}};
    EXPECT_FALSE(onlyNative.filtered(true).hasWarnings());
    EXPECT_TRUE(onlyNative.filtered(false).hasWarnings());
    EXPECT_FALSE(BannerCheckResult{}.hasWarnings());
}

}  // namespace
}  // namespace kelvara::app
