/*
 * Gives each action its one display title and symbol name, and says which actions read the task's
 * percentage. The switches cover every case, so the trailing empty returns are reached only for a
 * value outside the enumeration.
 */
#include "app/automation/TaskActionType.h"

namespace kelvara::app {

std::string_view displayName(TaskActionType action) {
    switch (action) {
        case TaskActionType::topUp: return "充满至 100%";
        case TaskActionType::pauseCharging: return "暂停充电";
        case TaskActionType::startCalibration: return "启动校准模式";
        case TaskActionType::setChargeLimit: return "设置充电限制";
        case TaskActionType::dischargeTo: return "放电至";
        case TaskActionType::enableLowPower: return "启用低电量模式";
        case TaskActionType::disableLowPower: return "禁用低电量模式";
    }
    return {};
}

std::string_view iconName(TaskActionType action) {
    switch (action) {
        case TaskActionType::topUp: return "battery.100.bolt";
        case TaskActionType::pauseCharging: return "pause.circle";
        case TaskActionType::startCalibration: return "wrench.and.screwdriver";
        case TaskActionType::setChargeLimit: return "speedometer";
        case TaskActionType::dischargeTo: return "battery.25";
        case TaskActionType::enableLowPower: return "leaf.fill";
        case TaskActionType::disableLowPower: return "bolt.fill";
    }
    return {};
}

// performTaskAction reads value only for these two; topUp always uses 100 and the rest ignore it.
bool takesValue(TaskActionType action) {
    return action == TaskActionType::setChargeLimit || action == TaskActionType::dischargeTo;
}

}  // namespace kelvara::app
