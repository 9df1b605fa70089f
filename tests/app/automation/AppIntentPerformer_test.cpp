// Every Shortcuts action over the real engine on the in-process simulated
// Mac: without an engine, without charge control, and ready.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "app/automation/AppIntentPerformer.h"
#include "app/charge/ChargeServiceFixture.h"
#include "app/model/SettingsManager.h"

namespace kelvara::app::testing {
namespace {

using T = AppIntentType;

struct IntentTest : ChargeEngineTest {
    AppIntentPerformer performer{main};
    // Installed as the app instance for each test's life and cleared in the destructor, so no
    // later test sees it.
    std::shared_ptr<SettingsManager> visible = std::make_shared<SettingsManager>(nullptr, nullptr, nullptr);

    IntentTest() { SettingsManager::setAppInstance(visible); }
    ~IntentTest() override { SettingsManager::setAppInstance(nullptr); }

    // When no mode is given, the parameter's declared default is filled in, as parseIntentRequest
    // does for outside requests. The main executor is then drained, and the check confirms the
    // reply ran at most once. No reply returns nullopt.
    std::optional<IntentAnswer> run(T type, std::optional<std::int64_t> limit = std::nullopt,
                                    std::optional<std::string> mode = std::nullopt) {
        IntentRequest request{type, {limit, mode}};
        if (!mode && declaration(type).parameter && declaration(type).parameter->defaultValue) {
            request.arguments.mode = std::string(*declaration(type).parameter->defaultValue);
        }
        std::optional<IntentAnswer> answer;
        int calls = 0;
        performer.perform(request, [&](IntentAnswer a) {
            answer = std::move(a);
            ++calls;
        });
        main.runUntilIdle();
        EXPECT_LE(calls, 1);
        return answer;
    }
    std::string text(T type, std::optional<std::int64_t> limit = std::nullopt,
                     std::optional<std::string> mode = std::nullopt) {
        auto answer = run(type, limit, mode);
        // These placeholders make a wrong answer show up as a failed comparison instead of a
        // crash.
        if (!answer) return "<no answer>";
        auto* s = std::get_if<std::string>(&answer->value);
        return s ? *s : "<integer>";
    }
    // Only these four fields of the current status change. Draining afterwards lets the engine see
    // the new status before the next action.
    void setBattery(double level, bool plugged, bool charging, double temperature) {
        BatteryStatus status = this->battery->status();
        status.percentage = level;
        status.isPluggedIn = plugged;
        status.isCharging = charging;
        status.temperature = temperature;
        this->battery->status = status;
        main.runUntilIdle();
    }
};

// The actions that go through the engine. Both the no-engine test and the no-helper test expect
// one fixed refusal from each of them.
const T kChecked[] = {T::PauseChargingIntent,     T::StartDischargeIntent,    T::StartCalibrationIntent,
                      T::EnableLowPowerModeIntent, T::DisableLowPowerModeIntent, T::EnableSailingModeIntent,
                      T::DisableSailingModeIntent, T::SetLowPowerModeIntent};

TEST_F(IntentTest, WithoutTheEngineActionsThatWouldChangeSomethingSaySoAndReadsFallBack) {
    // start() has not run, so there is no shared ChargeService.
    ASSERT_EQ(ChargeService::shared(), nullptr);
    for (T type : kChecked) EXPECT_EQ(text(type), AppIntentPerformer::kServiceNotReady) << rawText(type);
    // These answered success having changed nothing.
    EXPECT_EQ(text(T::TopUpIntent), AppIntentPerformer::kServiceNotReady);
    EXPECT_EQ(text(T::SetChargeLimitIntent, 70), AppIntentPerformer::kServiceNotReady);
    EXPECT_EQ(text(T::SetMagSafeLEDIntent, std::nullopt, "alwaysOn"), AppIntentPerformer::kServiceNotReady);
    // The LED choice is stored even though it cannot be applied, while the high power policy below
    // is left unchanged.
    EXPECT_EQ(visible->magsafeLEDMode(), MagSafeLEDMode::alwaysOn);  // still stored
    visible->highPowerModePolicy = LowPowerModePolicy::alwaysOff;
    EXPECT_EQ(text(T::SetHighPowerModeIntent, std::nullopt, "alwaysOn"), "服务未就绪");
    EXPECT_EQ(visible->highPowerModePolicy(), LowPowerModePolicy::alwaysOff);  // nothing stored

    // Without an engine, reads still answer: a limit of 80, a level of 0 and a temperature of 0.0.
    EXPECT_EQ(*run(T::GetChargeLimitIntent), (IntentAnswer{std::int64_t{80}, "当前充电限制为 80%"}));
    EXPECT_EQ(*run(T::GetBatteryPercentageIntent), (IntentAnswer{std::int64_t{0}, "当前电量为 0%"}));
    EXPECT_EQ(*run(T::GetStateIntent), (IntentAnswer{std::string("电量 0%，放电中"), "电量 0%，放电中"}));
    EXPECT_EQ(*run(T::GetTemperatureIntent), (IntentAnswer{std::string("0.0°C"), "当前电池温度为 0.0 摄氏度"}));
}

TEST_F(IntentTest, WithoutChargeControlCheckedActionsCallNothing) {
    // Making the helper absent before start leaves the engine without charge control.
    link->present = false;
    start();
    ASSERT_FALSE(engine->isControlAvailable());
    const auto limitBefore = engine->chargeLimit();
    for (T type : kChecked) EXPECT_EQ(text(type), AppIntentPerformer::kHelperNotConnected) << rawText(type);
    EXPECT_FALSE(engine->isCalibrating());
    EXPECT_FALSE(engine->isSailingModeEnabled());
    EXPECT_EQ(engine->chargeLimit(), limitBefore);
    // The light cannot change without the helper; the preference is kept.
    EXPECT_EQ(text(T::SetMagSafeLEDIntent, std::nullopt, "alwaysOff"), AppIntentPerformer::kHelperNotConnected);
    EXPECT_EQ(visible->magsafeLEDMode(), MagSafeLEDMode::alwaysOff);
}

TEST_F(IntentTest, ChargeLimitIsClampedAndAnsweredAsTheEngineHoldsIt) {
    start();
    struct Case {
        std::int64_t asked;
        bool below80;
        std::string answer;
    };
    // 5 is raised to 20 and 150 cut to 100 when limits below 80 are allowed. When they are not, 50
    // becomes 80 and the answer carries the helper refusal notice.
    const Case cases[] = {
        {5, true, "已设置充电限制为 20%"},
        {150, true, "已设置充电限制为 100%"},
        {85, false, "已设置充电限制为 85%"},
        {50, false, std::string("已设置充电限制为 80%（") + ChargeService::kHelperRefusalNotice + "）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        engine->setAllowChargeLimitsBelow80(c.below80);
        main.runUntilIdle();
        EXPECT_EQ(text(T::SetChargeLimitIntent, c.asked), c.answer);
    }
}

TEST_F(IntentTest, ReadsAnswerAValueAndADialog) {
    start();
    setBattery(79.9, true, true, 36.04);
    // 79.9 is answered as 79, truncated rather than rounded, and 36.04 degrees shows as 36.0.
    EXPECT_EQ(*run(T::GetBatteryPercentageIntent), (IntentAnswer{std::int64_t{79}, "当前电量为 79%"}));
    EXPECT_EQ(*run(T::GetTemperatureIntent), (IntentAnswer{std::string("36.0°C"), "当前电池温度为 36.0 摄氏度"}));
    EXPECT_EQ(text(T::GetStateIntent), "电量 79%，充电中");
    setBattery(60, true, false, 30);
    EXPECT_EQ(text(T::GetStateIntent), "电量 60%，已连接电源");
    setBattery(60, false, false, 30);
    EXPECT_EQ(text(T::GetStateIntent), "电量 60%，放电中");
    // A reading that is not a number counts as none.
    setBattery(std::nan(""), false, false, INFINITY);
    EXPECT_EQ(text(T::GetStateIntent), "电量 0%，放电中");
    EXPECT_EQ(text(T::GetTemperatureIntent), "0.0°C");
    engine->setChargeLimit(90);
    EXPECT_EQ(*run(T::GetChargeLimitIntent), (IntentAnswer{std::int64_t{90}, "当前充电限制为 90%"}));
}

TEST_F(IntentTest, RefusalsTheEngineMakesAtOnceAreTheAnswer) {
    // With power disconnected, calibration and sailing mode are refused at once. After publish(70,
    // true) connects it, calibration starts.
    start(70, false);
    EXPECT_EQ(text(T::StartCalibrationIntent), "请连接电源后再开始校准");
    EXPECT_EQ(text(T::EnableSailingModeIntent), "请连接电源后再开启航海模式");
    publish(70, true);
    EXPECT_EQ(text(T::StartCalibrationIntent), "已启动校准模式");
    EXPECT_TRUE(engine->isCalibrating());
    EXPECT_EQ(text(T::PauseChargingIntent), "已暂停充电");
}

TEST_F(IntentTest, PolicyActionsStoreAndApplyTheirChoice) {
    start();
    // Read through a separate shared() handle, to show the choice is stored where other readers
    // see it.
    auto other = SettingsManager::shared();
    EXPECT_EQ(text(T::SetHighPowerModeIntent, std::nullopt, "batteryOnly"), "高功率模式已设为：仅使用电池时");
    EXPECT_EQ(visible->highPowerModePolicy(), LowPowerModePolicy::batteryOnly);
    EXPECT_EQ(other->highPowerModePolicy(), LowPowerModePolicy::batteryOnly);

    struct Led {
        const char* mode;
        const char* answer;
    };
    for (const Led& c : {Led{"alwaysOn", "MagSafe LED 已设为：常亮"}, Led{"alwaysOff", "MagSafe LED 已设为：关闭"},
                         Led{"normal", "MagSafe LED 已设为：正常"}}) {
        EXPECT_EQ(text(T::SetMagSafeLEDIntent, std::nullopt, c.mode), c.answer);
        EXPECT_EQ(rawText(other->magsafeLEDMode()), c.mode);
    }
}

TEST_F(IntentTest, LowPowerPolicyGoesBatterySideFirstAndStopsAtAFailure) {
    start();
    ASSERT_TRUE(engine->lowPowerSettingsAvailable());
    // Calls made while starting are cleared, so only the action's own helper calls are checked.
    helper->calls.clear();
    EXPECT_EQ(text(T::SetLowPowerModeIntent, std::nullopt, "adapterOnly"), "低电量模式已设为：仅使用电源适配器时");
    main.runUntilIdle();
    EXPECT_EQ(machine.lowPowerMode().battery, false);
    EXPECT_EQ(machine.lowPowerMode().adapter, true);
    std::vector<std::string> sent;
    for (const auto& c : helper->calls) {
        if (c.rfind("setLowPowerMode", 0) == 0) sent.push_back(c);
    }
    // adapterOnly turns the battery side off before turning the adapter side on.
    EXPECT_EQ(sent, (std::vector<std::string>{"setLowPowerMode off battery", "setLowPowerMode on adapter"}));

    // The battery side failing ends the action with its text; the adapter side is never asked.
    helper->calls.clear();
    // Failures are keyed by the exact call text, and the failure message becomes the action's
    // answer.
    helper->failures["setLowPowerMode on battery"] = "pmset 失败";
    EXPECT_EQ(text(T::SetLowPowerModeIntent, std::nullopt, "alwaysOn"), "pmset 失败");
    main.runUntilIdle();
    for (const auto& c : helper->calls) EXPECT_NE(c, "setLowPowerMode on adapter");

    // While a request is in flight, nothing is sent.
    helper->failures.clear();
    // Held replies keep the engine's own request in flight, so the action answers kLowPowerBusy.
    // Releasing and draining afterwards lets that request finish before teardown.
    helper->holdReplies = true;
    engine->setLowPowerMode(true, true);
    EXPECT_EQ(text(T::SetLowPowerModeIntent, std::nullopt, "alwaysOff"), AppIntentPerformer::kLowPowerBusy);
    helper->holdReplies = false;
    helper->releaseAll();
    main.runUntilIdle();
}

TEST_F(IntentTest, ARunAskedFromAnotherThreadRunsOnTheMainExecutorAndAnswersOnce) {
    start();
    std::atomic<int> answers{0};
    std::thread::id answeredOn;
    std::thread caller([&] {
        // perform is called from another thread. Its callback may run only when the test thread
        // drains the main executor.
        performer.perform({T::PauseChargingIntent, {}}, [&](IntentAnswer) {
            answeredOn = std::this_thread::get_id();
            ++answers;
        });
    });
    caller.join();
    EXPECT_EQ(answers.load(), 0);  // nothing ran on the caller's thread
    main.runUntilIdle();
    EXPECT_EQ(answers.load(), 1);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace kelvara::app::testing
