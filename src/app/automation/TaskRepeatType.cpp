/*
 * Maps each repeat type to its fixed display label for the pages; a value outside the enum's
 * listed cases falls through the switch and yields an empty view.
 */
#include "app/automation/TaskRepeatType.h"

namespace kelvara::app {

std::string_view displayName(TaskRepeatType repeat) {
    switch (repeat) {
        case TaskRepeatType::none: return "不重复";
        case TaskRepeatType::daily: return "每天";
        case TaskRepeatType::weekdays: return "工作日";
        case TaskRepeatType::weekend: return "周末";
        case TaskRepeatType::weekly: return "每周";
        case TaskRepeatType::biweekly: return "每两周";
        case TaskRepeatType::monthly: return "每月";
        case TaskRepeatType::yearly: return "每年";
    }
    return {};
}

}  // namespace kelvara::app
