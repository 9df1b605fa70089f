/*
 * Holds the schedule page's flags for its tab, editor sheet and two confirmations, and passes task
 * actions on to the scheduler. Choosing a template keeps the scheduler's answer for later display.
 * Deleting all tasks or clearing the history acts on the scheduler and then lowers that action's
 * confirmation flag. Opening the editor sets showingAddTask, with editingTask left empty for a new
 * task or holding a copy of the task to edit.
 */
#include "app/settings/AutomationPageModel.h"

#include "app/settings/TaskEditorModel.h"

namespace kelvara::app {

AutomationPageModel::AutomationPageModel(TaskScheduler& scheduler, SettingsManager& settings)
    : scheduler_(scheduler), settings_(settings) {}

void AutomationPageModel::chooseTemplate(const TaskTemplate& preset) {
    // Whatever addTask returns replaces the stored answer, so each choice overwrites the one
    // before it.
    templateRefused_ = scheduler_.addTask(preset.makeTask(scheduler_.now(), scheduler_.timeZone()));
}

std::optional<std::string> AutomationPageModel::templateRefusal() const {
    if (!templateRefused_) return std::nullopt;
    // A listFull refusal is hidden again once the list is below kMaxTasks. Any other refusal stays
    // until another template is chosen.
    if (*templateRefused_ == TaskRefusal::listFull && scheduler_.tasks().size() < TaskScheduler::kMaxTasks) {
        return std::nullopt;
    }
    return TaskEditorModel::refusalText(*templateRefused_);
}

void AutomationPageModel::newTask() {
    editingTask.reset();
    showingAddTask = true;
}

void AutomationPageModel::createFromEmptyState() { showingAddTask = true; }

void AutomationPageModel::editTask(const ScheduledTask& task) {
    editingTask = task;
    showingAddTask = true;
}

void AutomationPageModel::dismissEditor() {
    showingAddTask = false;
    editingTask.reset();
}

void AutomationPageModel::confirmDeleteAll() {
    // The copy is walked while the tasks are deleted, so each deletion does not change the list
    // being iterated.
    const auto tasks = scheduler_.tasks();
    for (const auto& task : tasks) scheduler_.deleteTask(task);
    showClearAllConfirmation = false;
}

void AutomationPageModel::confirmClearHistory() {
    scheduler_.clearHistory();
    showClearHistoryConfirmation = false;
}

void AutomationPageModel::cancelDialogs() {
    showClearAllConfirmation = false;
    showClearHistoryConfirmation = false;
}

}  // namespace kelvara::app
