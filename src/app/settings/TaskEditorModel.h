#pragma once
// The task editor's own copy of a task's fields: nothing is written until
// save(), which adds a new task or replaces the edited one (keeping its id,
// creation time and last run) and then closes the sheet, unless the
// scheduler refuses it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/automation/TaskScheduler.h"

namespace kelvara::app {

class TaskEditorModel {
public:
    static constexpr std::int64_t kSliderMin = 20;
    static constexpr std::int64_t kSliderMax = 100;
    static constexpr std::int64_t kSliderStep = 5;

    // onDismiss closes the sheet.
    TaskEditorModel(TaskScheduler& scheduler, std::optional<ScheduledTask> editingTask, std::function<void()> onDismiss);

    bool isEditing() const { return editingTask_.has_value(); }
    std::string title() const;
    std::string saveTitle() const;

    std::string taskName;
    TaskActionType actionType = TaskActionType::setChargeLimit;
    std::int64_t actionValue = 80;
    WallTime selectedTime;
    TaskRepeatType repeatType = TaskRepeatType::none;
    bool isEnabled = true;

    // Selecting an action puts a value-taking action's default back.
    void selectAction(TaskActionType action);
    bool showsValue() const { return takesValue(actionType); }
    std::string valueCaption() const;
    std::string valueText() const;
    // The slider's stops, and setting it from a position.
    static std::vector<std::int64_t> sliderValues();
    void setSliderPosition(double position);
    // Sets the time of day in the Mac's zone; on a day whose clock skips it,
    // selectedTime moves to an earlier day of the rule rather than to another time.
    void setTimeOfDay(int hour, int minute);
    std::string timeText() const;

    void save();
    void dismiss() { if (onDismiss_) onDismiss_(); }
    // Why the last save was refused; the sheet stays open to show it.
    std::optional<std::string> refusal;

    // What the pages say for a refused task.
    static std::string refusalText(TaskRefusal refusal);

private:
    TaskScheduler& scheduler_;
    std::optional<ScheduledTask> editingTask_;
    std::function<void()> onDismiss_;
};

}  // namespace kelvara::app
