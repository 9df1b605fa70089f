/*
 * Holds the task editor's working fields. They are copied from the edited task, or defaulted with
 * the scheduler's current time for a new one, and become a ScheduledTask only in save(). The
 * setters keep the value on the slider's stops of 5 from 20 to 100, and they place selectedTime in
 * the scheduler's time zone through ScheduledTask::timeFor. save() hands the task to the
 * scheduler's add or update, then either stores the refusal text or clears it and runs the dismiss
 * callback.
 */
#include "app/settings/TaskEditorModel.h"

#include <algorithm>
#include <cmath>

#include "app/automation/ZonedDays.h"
#include "app/settings/TaskCardModel.h"
#include "app/ui/StringTable.h"

namespace kelvara::app {

TaskEditorModel::TaskEditorModel(TaskScheduler& scheduler, std::optional<ScheduledTask> editingTask,
                                 std::function<void()> onDismiss)
    : selectedTime(scheduler.now()),
      scheduler_(scheduler),
      editingTask_(std::move(editingTask)),
      onDismiss_(std::move(onDismiss)) {
    // A new task keeps the member defaults and the scheduler's now; an edited one overwrites every
    // field from its stored copy.
    if (editingTask_) {
        taskName = editingTask_->name;
        actionType = editingTask_->actionType;
        actionValue = editingTask_->actionValue;
        selectedTime = editingTask_->time;
        repeatType = editingTask_->repeatType;
        isEnabled = editingTask_->isEnabled;
    }
}

std::string TaskEditorModel::title() const { return ui::localized(isEditing() ? "编辑任务" : "新建任务"); }

std::string TaskEditorModel::saveTitle() const { return ui::localized(isEditing() ? "保存" : "创建"); }

void TaskEditorModel::selectAction(TaskActionType action) {
    actionType = action;
    // Only the two value-taking actions set a default, 80 for a charge limit and 50 for a
    // discharge target; any other action leaves actionValue as it was.
    if (action == TaskActionType::setChargeLimit) actionValue = 80;
    if (action == TaskActionType::dischargeTo) actionValue = 50;
}

std::string TaskEditorModel::valueCaption() const {
    return ui::localized(actionType == TaskActionType::dischargeTo ? "放电目标" : "充电限制");
}

std::string TaskEditorModel::valueText() const { return std::to_string(actionValue) + "%"; }

std::vector<std::int64_t> TaskEditorModel::sliderValues() {
    std::vector<std::int64_t> values;
    for (std::int64_t v = kSliderMin; v <= kSliderMax; v += kSliderStep) values.push_back(v);
    return values;
}

void TaskEditorModel::setSliderPosition(double position) {
    if (!std::isfinite(position)) return;
    // Snaps to the nearest stop from kSliderMin. For example, 63 gives (63 − 20) / 5 = 8.6,
    // rounded to 9, so 9 × 5 + 20 = 65; the clamp then turns 10 into 20 and 130 into 100. A
    // non-finite position returns early and leaves the value unchanged.
    const double stepped = std::round((position - kSliderMin) / kSliderStep) * kSliderStep + kSliderMin;
    actionValue = static_cast<std::int64_t>(std::clamp<double>(stepped, kSliderMin, kSliderMax));
}

void TaskEditorModel::setTimeOfDay(int hour, int minute) {
    const auto& zone = scheduler_.timeZone();
    // A one-shot is dated when saved; until then it keeps its time of day as
    // a daily task does, also on a day whose clock skips that time.
    const TaskRepeatType rule = repeatType == TaskRepeatType::none ? TaskRepeatType::daily : repeatType;
    // The new time of day keeps selectedTime's local day in the scheduler's zone.
    selectedTime = ScheduledTask::timeFor(localDay(selectedTime, zone),
                                          std::chrono::hours(hour) + std::chrono::minutes(minute), rule,
                                          scheduler_.now(), zone);
}

std::string TaskEditorModel::timeText() const { return formatWallTime(selectedTime, scheduler_.timeZone(), "%H:%M"); }

void TaskEditorModel::save() {
    ScheduledTask task;
    task.name = taskName;
    task.actionType = actionType;
    task.actionValue = actionValue;
    task.time = selectedTime;
    task.repeatType = repeatType;
    // A one-shot is dated only here: its local day and time of day are read back from selectedTime
    // and placed again with the none rule.
    if (repeatType == TaskRepeatType::none) {
        const auto& zone = scheduler_.timeZone();
        task.time = ScheduledTask::timeFor(localDay(selectedTime, zone), localTimeOfDay(selectedTime, zone),
                                           repeatType, scheduler_.now(), zone);
    }
    task.isEnabled = isEnabled;
    // createdAt is now only for a new task; the edit branch below replaces it with the original's.
    task.createdAt = scheduler_.now();
    std::optional<TaskRefusal> refused;
    if (!editingTask_) {
        refused = scheduler_.addTask(task);
    } else {
        task.id = editingTask_->id;
        task.createdAt = editingTask_->createdAt;
        task.lastExecuted = editingTask_->lastExecuted;
        refused = scheduler_.updateTask(task);
    }
    // On refusal the sheet stays open, and dismiss runs only after a successful add or update.
    if (refused) {
        refusal = refusalText(*refused);
        return;
    }
    refusal.reset();
    dismiss();
}

std::string TaskEditorModel::refusalText(TaskRefusal refusal) {
    switch (refusal) {
        case TaskRefusal::listFull:
            return ui::localizedFormat("任务已达上限（%@ 个），请先删除不需要的任务",
                                       {std::to_string(TaskScheduler::kMaxTasks)});
        case TaskRefusal::nameTooLong:
            return ui::localizedFormat("任务名称最多 %@ 个字", {std::to_string(TaskScheduler::kMaxTaskNameLength)});
    }
    // This is reached only for a value outside the listed cases, and it gives an empty text.
    return {};
}

}  // namespace kelvara::app
