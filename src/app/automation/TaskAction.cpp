/*
 * Carries out a task action by calling the engine, then reads the engine's state afterwards to
 * decide success. The message is set first, and it is replaced by the engine's last error, or a
 * fixed not-connected text, when the check fails.
 */
#include "app/automation/TaskAction.h"

#include "app/automation/LimitAnswer.h"
#include "app/charge/ChargeService.h"

namespace kelvara::app {

namespace {

constexpr const char* kNotConnected = "未连接到 Helper";

// An empty last error counts as none, so the fixed text is used instead.
std::string refusalText(const ChargeService& engine) {
    const auto& error = engine.lastError();
    return error && !error->empty() ? *error : std::string(kNotConnected);
}

}  // namespace

bool taskActionNeedsControl(TaskActionType action) {
    switch (action) {
        case TaskActionType::pauseCharging:
        case TaskActionType::startCalibration:
        case TaskActionType::dischargeTo:
        case TaskActionType::enableLowPower:
        case TaskActionType::disableLowPower: return true;
        case TaskActionType::topUp:
        case TaskActionType::setChargeLimit: return false;
    }
    return false;
}

TaskActionResult performTaskAction(ChargeService& engine, TaskActionType action, std::int64_t value) {
    TaskActionResult result;
    switch (action) {
        case TaskActionType::topUp:
            engine.setChargeLimit(100);
            engine.enableCharging();
            result.message = "已设置充电至 100%";
            break;
        case TaskActionType::pauseCharging:
            engine.disableCharging();
            result.message = "已暂停充电";
            break;
        case TaskActionType::startCalibration:
            engine.startCalibration();
            result.message = "已启动校准模式";
            // Calibration is judged by whether the engine now reports calibrating; if not, the
            // action fails with the refusal text even when control is available.
            if (!engine.isCalibrating()) return {false, refusalText(engine)};
            break;
        case TaskActionType::setChargeLimit:
            engine.setChargeLimit(value);
            result.message = limitAnswer(engine, "已设置充电限制为 ", value);
            break;
        case TaskActionType::dischargeTo:
            // The discharge target is stored as the charge limit, so the answer reports the held
            // limit as the target.
            engine.setChargeLimit(value);
            engine.setAutoDischarge(true);
            engine.enableDischarge();
            result.message = limitAnswer(engine, "已开始放电至 ", value);
            break;
        case TaskActionType::enableLowPower:
            engine.enableLowPowerMode();
            result.message = "已启用低电量模式";
            break;
        case TaskActionType::disableLowPower:
            engine.disableLowPowerMode();
            result.message = "已禁用低电量模式";
            break;
    }
    // This runs after the engine calls, so the engine has already been asked. Actions that need
    // control fail when it is unavailable, while topUp and setChargeLimit succeed either way.
    if (taskActionNeedsControl(action) && !engine.isControlAvailable()) return {false, refusalText(engine)};
    return result;
}

}  // namespace kelvara::app
