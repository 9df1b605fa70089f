/*
 * Turns one TaskExecutionRecord into what a history row draws: an icon from the action type, green
 * or red by success, and the run time as month-day hour:minute in the given zone.
 */
#include "app/settings/HistoryRowModel.h"

#include "app/settings/TaskCardModel.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

HistoryRowModel HistoryRowModel::make(const TaskExecutionRecord& record, const date::time_zone& zone) {
    HistoryRowModel m;
    m.symbol = std::string(iconName(record.actionType));
    m.resultTone = record.success ? Tone(Tint::green) : Tone(Tint::red);
    m.taskName = record.taskName;
    m.message = record.message;
    m.timeText = formatWallTime(record.executedTime, zone, "%m-%d %H:%M");
    m.resultText = ui::localized(record.success ? "成功" : "失败");
    return m;
}

}  // namespace kelvara::app
