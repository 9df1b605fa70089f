/*
 * Runs a checked intent request on the main executor and reports exactly one answer. perform posts
 * the work and wraps the completion so that only its first call passes through, then hands it to
 * run. run looks up the shared charge and battery services and refuses actions whose engine is
 * missing or whose control is unavailable. Otherwise it drives the engine and answers with text.
 * The read actions answer with a value plus a dialog. The low-power policy action answers later
 * from a callback, possibly after another post to the main executor.
 */
#include "app/automation/AppIntentPerformer.h"

#include <cmath>
#include <memory>

#include "app/automation/IntentParameterEnums.h"
#include "app/automation/LimitAnswer.h"
#include "app/charge/ChargeService.h"
#include "app/charge/LowPowerPolicyRequest.h"
#include "app/model/BatteryService.h"
#include "app/model/SettingsManager.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

using T = AppIntentType;
using Done = std::function<void(IntentAnswer)>;

IntentAnswer text(std::string value) { return {std::move(value), std::nullopt}; }

// A reading that is not a number counts as none.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

// Truncates toward zero, so 79.9 reads as 79; a missing service or a non-finite reading gives 0.
std::int64_t wholeLevel(const BatteryService* battery) {
    return battery ? static_cast<std::int64_t>(std::trunc(finiteOrZero(battery->status().percentage))) : 0;
}

bool needsReadyEngine(T type) {
    switch (type) {
        case T::PauseChargingIntent:
        case T::StartDischargeIntent:
        case T::StartCalibrationIntent:
        case T::EnableLowPowerModeIntent:
        case T::DisableLowPowerModeIntent:
        case T::EnableSailingModeIntent:
        case T::DisableSailingModeIntent:
        case T::SetLowPowerModeIntent:
        // Without the engine these would answer success having changed nothing.
        case T::TopUpIntent:
        case T::SetChargeLimitIntent:
            return true;
        default:
            return false;
    }
}

// The engine-gated actions other than top-up and charge limit also require isControlAvailable.
bool needsControl(T type) {
    return needsReadyEngine(type) && type != T::TopUpIntent && type != T::SetChargeLimitIntent;
}

// With no battery service, or when unplugged, the text reports discharging; when plugged in,
// isCharging chooses between charging and connected.
std::string stateText(const BatteryService* battery) {
    std::string out = "电量 " + std::to_string(wholeLevel(battery)) + "%";
    if (!battery || !battery->status().isPluggedIn) return out + "，放电中";
    return out + (battery->status().isCharging ? "，充电中" : "，已连接电源");
}

// Prefers the engine's own last error to the fixed fallback text.
std::string refusal(ChargeService& engine, const char* fallback) {
    return engine.lastError().value_or(fallback);
}

// Both preference objects, so the visible and the stored value change.
template <class Apply>
void setPreference(Apply apply) {
    // The visible instance may be absent, but the shared one is dereferenced without a check.
    if (auto visible = SettingsManager::appInstance()) apply(*visible);
    apply(*SettingsManager::shared());
}

// Battery side first, through the same sequence as the energy page; the
// adapter side goes only after the battery side succeeded. Every helper call
// completes once, so the wait is bounded by the link's own time-out.
void setLowPowerPolicy(Executor& main, ChargeService& engine, LowPowerModePolicyEntity mode, Done done) {
    // Unavailable settings and an update already in progress both answer at once, without sending
    // anything.
    if (!engine.lowPowerSettingsAvailable()) {
        return done(text(engine.lowPowerSettingsMessage().value_or(AppIntentPerformer::kLowPowerUnavailable)));
    }
    if (engine.isUpdatingLowPowerMode()) return done(text(AppIntentPerformer::kLowPowerBusy));
    // The success text is built before sending and captured by value, because the callback can run
    // after this function has returned.
    std::string success = "低电量模式已设为：" + std::string(caseTitle(mode));
    LowPowerPolicyRequest::send(engine, preferenceValue(mode), [&main, success, done](bool succeeded) {
        if (succeeded) return done(text(success));
        // The answer arrives while the engine publishes its message: read it once stored.
        main.post([done] {
            // Looks the engine up again on the main thread instead of reusing the reference
            // captured earlier.
            ChargeService* current = ChargeService::shared();
            auto failure = current ? current->lowPowerSettingsMessage() : std::nullopt;
            done(text(failure.value_or(AppIntentPerformer::kLowPowerUnavailable)));
        });
    });
}

void run(Executor& main, const IntentRequest& request, Done done) {
    ChargeService* engine = ChargeService::shared();
    BatteryService* battery = BatteryService::shared();
    const T type = request.type;
    // The order matters: the null check must come before needsControl, which dereferences engine.
    if (needsReadyEngine(type) && !engine) return done(text(AppIntentPerformer::kServiceNotReady));
    if (needsControl(type) && !engine->isControlAvailable()) return done(text(AppIntentPerformer::kHelperNotConnected));

    switch (type) {
        case T::TopUpIntent:
            engine->activateFullCharge();
            return done(text("已开始充电至 100%"));
        case T::PauseChargingIntent:
            engine->disableCharging();
            return done(text("已暂停充电"));
        case T::StartDischargeIntent:
            engine->setAutoDischarge(true);
            engine->enableDischarge();
            return done(text("已开始放电"));
        case T::StartCalibrationIntent:
            engine->startCalibration();
            if (!engine->isCalibrating()) return done(text(refusal(*engine, AppIntentPerformer::kCalibrationNotStarted)));
            return done(text("已启动校准模式"));
        case T::SetChargeLimitIntent: {
            // A missing limit becomes 80, and any value is clamped to 20..100, so 150 becomes 100
            // and 5 becomes 20.
            const std::int64_t clamped = std::clamp<std::int64_t>(request.arguments.limit.value_or(80), 20, 100);
            engine->setChargeLimit(clamped);
            return done(text(limitAnswer(*engine, "已设置充电限制为 ", clamped)));
        }
        case T::GetBatteryPercentageIntent: {
            const std::int64_t level = wholeLevel(battery);
            return done({level, "当前电量为 " + std::to_string(level) + "%"});
        }
        case T::GetChargeLimitIntent: {
            // The read actions are not engine-gated; without an engine the limit reads as 80.
            const std::int64_t limit = engine ? engine->chargeLimit() : 80;
            return done({limit, "当前充电限制为 " + std::to_string(limit) + "%"});
        }
        case T::GetStateIntent: {
            std::string state = stateText(battery);
            return done({state, state});
        }
        case T::GetTemperatureIntent: {
            const double celsius = battery ? finiteOrZero(battery->status().temperature) : 0;
            // Printed to one decimal place, so 23.46 shows as 23.5; a missing service gives 0.0.
            return done({format("%.1f°C", celsius), format("当前电池温度为 %.1f 摄氏度", celsius)});
        }
        case T::EnableLowPowerModeIntent:
            engine->enableLowPowerMode();
            return done(text("已启用低电量模式"));
        case T::DisableLowPowerModeIntent:
            engine->disableLowPowerMode();
            return done(text("已禁用低电量模式"));
        case T::EnableSailingModeIntent:
            engine->enableSailingMode();
            if (!engine->isSailingModeEnabled()) return done(text(refusal(*engine, AppIntentPerformer::kSailingNotEnabled)));
            return done(text("已启用航海模式"));
        case T::DisableSailingModeIntent:
            engine->disableSailingMode();
            return done(text("已禁用航海模式"));
        case T::SetHighPowerModeIntent: {
            // This action is not in needsReadyEngine, so it checks for the engine itself.
            if (!engine) return done(text("服务未就绪"));
            // Relies on parseIntentRequest having set mode to an offered raw text or to the
            // default.
            auto mode = *fromRawText<HighPowerModePolicyEntity>(*request.arguments.mode);
            const LowPowerModePolicy policy = preferenceValue(mode);
            setPreference([policy](SettingsManager& s) { s.highPowerModePolicy = policy; });
            const auto targets = LowPowerPolicyRequest::switches(policy);
            engine->setHighPowerMode(targets.battery, targets.adapter);
            return done(text("高功率模式已设为：" + std::string(caseTitle(mode))));
        }
        case T::SetLowPowerModeIntent:
            return setLowPowerPolicy(main, *engine, *fromRawText<LowPowerModePolicyEntity>(*request.arguments.mode),
                                     std::move(done));
        case T::SetMagSafeLEDIntent: {
            auto mode = *fromRawText<MagSafeLEDModeEntity>(*request.arguments.mode);
            const MagSafeLEDMode led = preferenceValue(mode);
            // The LED preference is stored before the engine checks, so it persists even when the
            // answer reports the service or helper as unavailable.
            setPreference([led](SettingsManager& s) { s.magsafeLEDMode = led; });
            if (!engine) return done(text(AppIntentPerformer::kServiceNotReady));
            if (!engine->isPrivilegedHelperReady()) return done(text(AppIntentPerformer::kHelperNotConnected));
            engine->setMagSafeLEDMode(led);
            const char* label = led == MagSafeLEDMode::alwaysOn ? "常亮" : led == MagSafeLEDMode::alwaysOff ? "关闭" : "正常";
            return done(text(std::string("MagSafe LED 已设为：") + label));
        }
    }
}

}  // namespace

// The completion is copied into a shared slot. The first call moves it out and clears the slot, so
// any later call returns without effect.
void AppIntentPerformer::perform(IntentRequest request, std::function<void(IntentAnswer)> completion) {
    main_.post([&main = main_, request = std::move(request), completion = std::move(completion)] {
        // Exactly once, whatever path the action takes.
        auto once = std::make_shared<std::function<void(IntentAnswer)>>(completion);
        run(main, request, [once](IntentAnswer answer) {
            if (!*once) return;
            auto fn = std::move(*once);
            *once = nullptr;
            fn(std::move(answer));
        });
    });
}

}  // namespace kelvara::app
