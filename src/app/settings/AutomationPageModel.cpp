#include "app/settings/AutomationPageModel.h"

namespace kelvara::app {

AutomationPageModel::AutomationPageModel(TaskScheduler& scheduler, SettingsManager& settings)
    : scheduler_(scheduler), settings_(settings) {}

void AutomationPageModel::chooseTemplate(const TaskTemplate& preset) {
    scheduler_.addTask(preset.makeTask(scheduler_.now(), scheduler_.timeZone()));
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
