// The Shortcuts catalogue: parameter choices, the declarations, the spoken
// shortcuts, and the check every request from outside goes through.
#include <gtest/gtest.h>

#include "app/automation/AppIntent.h"
#include "app/automation/AppIntentCatalogue.h"
#include "app/automation/IntentParameterEnums.h"
#include "app/automation/KelvaraShortcuts.h"

namespace kelvara::app {
namespace {

// For each enum, every case in allCases order maps to a preference value with the same raw text.
// Titles follow that same order.
TEST(IntentParameterEnumsTest, CasesTitlesAndPreferenceValuesFollowTheTables) {
    std::vector<std::string> titles;
    for (auto c : allCases<HighPowerModePolicyEntity>()) {
        titles.emplace_back(caseTitle(c));
        EXPECT_EQ(rawText(preferenceValue(c)), rawText(c));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"始终关闭", "始终开启", "仅使用电池时", "仅使用电源适配器时"}));
    for (auto c : allCases<LowPowerModePolicyEntity>()) EXPECT_EQ(rawText(preferenceValue(c)), rawText(c));
    titles.clear();
    for (auto c : allCases<MagSafeLEDModeEntity>()) {
        titles.emplace_back(caseTitle(c));
        EXPECT_EQ(rawText(preferenceValue(c)), rawText(c));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"正常（跟随充电状态）", "始终关闭", "始终开启"}));
    EXPECT_EQ(typeDisplayName(HighPowerModePolicyEntity{}), "高功率模式策略");
    EXPECT_EQ(typeDisplayName(LowPowerModePolicyEntity{}), "低电量模式策略");
    EXPECT_EQ(typeDisplayName(MagSafeLEDModeEntity{}), "MagSafe LED 模式");
    // Exact raw text only.
    EXPECT_EQ(fromRawText<HighPowerModePolicyEntity>("batteryOnly"), HighPowerModePolicyEntity::batteryOnly);
    // fromRawText is case-sensitive, so any letter in a different case gives nullopt.
    EXPECT_FALSE(fromRawText<HighPowerModePolicyEntity>("batteryonly"));
    EXPECT_FALSE(fromRawText<LowPowerModePolicyEntity>("AdapterOnly"));
}

TEST(AppIntentTest, SixteenActionsInDeclarationOrderWithTheirParameters) {
    const auto& all = appIntentDeclarations();
    ASSERT_EQ(all.size(), 16u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Each declaration sits at the index equal to its type's numeric value.
        EXPECT_EQ(static_cast<std::size_t>(all[i].type), i);
        EXPECT_FALSE(all[i].openAppWhenRun);
    }
    EXPECT_EQ(all[0].title, "充满至 100%");
    EXPECT_EQ(all[15].title, "设置 MagSafe LED");
    const auto& limit = *declaration(AppIntentType::SetChargeLimitIntent).parameter;
    EXPECT_EQ(limit.title, "充电限制");
    EXPECT_EQ(limit.description, "充电限制百分比（20-100）");
    // limit has no default, so a request without it is refused in the request-check test.
    EXPECT_FALSE(limit.defaultValue);
    EXPECT_EQ(limit.requestValueDialog, "请设置充电限制百分比");
    EXPECT_TRUE(limit.stepperStyle);
    const auto& summary = *declaration(AppIntentType::SetChargeLimitIntent).parameterSummary;
    // The summary reads as its text before, the parameter name in brackets, then its text after.
    EXPECT_EQ(std::string(summary.before) + "[" + std::string(summary.parameter) + "]" + std::string(summary.after),
              "设置充电限制为 [limit]%");
    const auto& led = *declaration(AppIntentType::SetMagSafeLEDIntent).parameter;
    EXPECT_EQ(led.defaultValue, "normal");
    ASSERT_EQ(led.offeredValues.size(), 3u);
    EXPECT_EQ(led.offeredValues[0].title, "正常（跟随充电状态）");
    EXPECT_EQ(declaration(AppIntentType::SetHighPowerModeIntent).parameter->offeredValues.size(), 4u);
    int withParameter = 0;
    for (const auto& d : all) withParameter += d.parameter ? 1 : 0;
    // The four actions with a parameter are the charge limit, MagSafe LED and high power actions
    // checked here, plus SetLowPowerModeIntent, which takes mode in the request-check test.
    EXPECT_EQ(withParameter, 4);
}

TEST(AppIntentTest, TenSpokenShortcutsWithTwoPhrasesEndingInTheApplicationName) {
    auto shortcuts = KelvaraShortcuts::appShortcuts();
    ASSERT_EQ(shortcuts.size(), 10u);
    const AppIntentType order[] = {
        AppIntentType::TopUpIntent,          AppIntentType::PauseChargingIntent,
        AppIntentType::SetChargeLimitIntent, AppIntentType::GetBatteryPercentageIntent,
        AppIntentType::StartDischargeIntent, AppIntentType::StartCalibrationIntent,
        AppIntentType::EnableLowPowerModeIntent, AppIntentType::DisableLowPowerModeIntent,
        AppIntentType::GetChargeLimitIntent, AppIntentType::GetTemperatureIntent};
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        EXPECT_EQ(shortcuts[i].intent, order[i]);
        ASSERT_EQ(shortcuts[i].phrases.size(), 2u);
        // Each phrase ends in a space because spoken appends the application name straight after
        // it.
        for (const auto& p : shortcuts[i].phrases) EXPECT_EQ(p.text.back(), ' ');
        EXPECT_FALSE(shortcuts[i].systemImageName.empty());
    }
    EXPECT_EQ(shortcuts[9].phrases[0].spoken("Kelvara"), "获取电池温度 Kelvara");
    EXPECT_EQ(shortcuts[2].phrases[1].spoken("Kelvara"), "Set charge limit with Kelvara");
    EXPECT_EQ(shortcuts[8].systemImageName, "gauge.with.dots.needle.67percent");

    auto catalogue = appIntentCatalogue();
    EXPECT_EQ(catalogue["actions"].size(), 16u);
    // In the catalogue the name is left as the ${applicationName} placeholder.
    EXPECT_EQ(catalogue["shortcuts"][0]["phrases"][0], "充满电池 ${applicationName}");
}

TEST(AppIntentTest, RequestsFromOutsideAreCheckedBeforeAnythingRuns) {
    struct Case {
        const char* type;
        std::vector<IntentParameterText> parameters;
        bool accepted;
    };
    // The check is about form, not range, so -5 passes and is clamped only when run. Refused are:
    // a missing required limit, "7O", a number too large for the integer, a parameter the action
    // does not take, wrong case in a type or value, and an empty type.
    const Case cases[] = {
        {"TopUpIntent", {}, true},
        {"SetChargeLimitIntent", {{"limit", "70"}}, true},
        {"SetChargeLimitIntent", {{"limit", "-5"}}, true},  // clamped by the action
        {"SetChargeLimitIntent", {}, false},                // Shortcuts asks before it runs
        {"SetChargeLimitIntent", {{"limit", "7O"}}, false},
        {"SetChargeLimitIntent", {{"limit", "99999999999999999999"}}, false},
        {"SetChargeLimitIntent", {{"mode", "alwaysOn"}}, false},
        {"SetLowPowerModeIntent", {{"mode", "adapterOnly"}}, true},
        {"SetLowPowerModeIntent", {{"mode", "AdapterOnly"}}, false},
        {"SetMagSafeLEDIntent", {}, true},  // the default
        {"TopUpIntent", {{"limit", "80"}}, false},
        {"topupintent", {}, false},
        {"", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string error;
        auto request = parseIntentRequest(c.type, c.parameters, &error);
        EXPECT_EQ(request.has_value(), c.accepted) << error;
        if (!c.accepted) {
            // Every refusal must come with a message.
            EXPECT_FALSE(error.empty());
        }
    }
    auto led = parseIntentRequest("SetMagSafeLEDIntent", {}, nullptr);
    // The omitted mode takes the declared default, "normal".
    EXPECT_EQ(led->arguments.mode, "normal");
    EXPECT_EQ(parseIntentRequest("SetChargeLimitIntent", {{"limit", "-5"}}, nullptr)->arguments.limit, -5);
}

}  // namespace
}  // namespace kelvara::app
