#pragma once
// The schedule page's rules: its two tabs, the command group, the template
// menu, the two confirmations and which editor the sheet opens. It owns no
// data: the tasks and the history are the scheduler's, the catch-up switch
// is a preference.
#include <array>
#include <optional>
#include <string>

#include "app/automation/TaskScheduler.h"
#include "app/automation/TaskTemplate.h"
#include "app/model/SettingsManager.h"
#include "base/EnumText.h"

namespace kelvara::app {

enum class AutomationTab { tasks, history };

class AutomationPageModel {
public:
    AutomationPageModel(TaskScheduler& scheduler, SettingsManager& settings);

    TaskScheduler& scheduler() { return scheduler_; }
    SettingsManager& settings() { return settings_; }

    AutomationTab selectedTab = AutomationTab::tasks;
    bool showingAddTask = false;
    std::optional<ScheduledTask> editingTask;
    bool showClearAllConfirmation = false;
    bool showClearHistoryConfirmation = false;

    bool showsCommandGroup() const { return selectedTab == AutomationTab::tasks; }
    bool isDeleteAllEnabled() const { return !scheduler_.tasks().empty(); }
    bool showsEmptyTasks() const { return scheduler_.tasks().empty(); }
    bool showsEmptyHistory() const { return scheduler_.executionHistory().empty(); }

    void chooseTemplate(const TaskTemplate& preset);
    // Why the last template chosen was not added, shown while that still
    // holds: a full list stops being full when a task is deleted.
    std::optional<std::string> templateRefusal() const;
    void newTask();
    void createFromEmptyState();
    void editTask(const ScheduledTask& task);
    void dismissEditor();

    void requestDeleteAll() { showClearAllConfirmation = true; }
    // The tasks of this moment, one deletion each; the history stays.
    void confirmDeleteAll();
    void requestClearHistory() { showClearHistoryConfirmation = true; }
    void confirmClearHistory();
    void cancelDialogs();

private:
    TaskScheduler& scheduler_;
    SettingsManager& settings_;
    std::optional<TaskRefusal> templateRefused_;
};

}  // namespace kelvara::app

template <>
struct kelvara::EnumTexts<kelvara::app::AutomationTab> {
    using E = kelvara::app::AutomationTab;
    static constexpr bool identifiable = true;
    static constexpr std::array<EnumCase<E>, 2> cases{{{E::tasks, "定时任务"}, {E::history, "执行历史"}}};
};
