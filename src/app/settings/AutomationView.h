#pragma once
// The schedule page: the tasks tab (catch-up switch, task cards, templates,
// delete-all, new task) and the history tab, over its view-model. It redraws
// when the scheduler publishes its lists or the catch-up switch changes.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/settings/AutomationPageModel.h"
#include "base/Signal.h"

namespace kelvara::app {

class DestructiveConfirmation;
class HistoryListView;
class TaskEditorView;

class AutomationView final : public QWidget {
public:
    AutomationView(TaskScheduler& scheduler, SettingsManager& settings, QWidget* parent = nullptr);

    AutomationPageModel& model() { return model_; }
    void selectTab(AutomationTab tab);
    // The sheet and the dialogs, as the page's flags open them.
    TaskEditorView* editor() const { return editor_; }
    DestructiveConfirmation* confirmation() const { return confirmation_; }
    HistoryListView* historyList() const { return history_; }
    void openEditor();
    void askDeleteAll();
    void askClearHistory();

private:
    void rebuild();
    // One rebuild after whatever is changing now.
    void queueRebuild();
    QWidget* tabBar();
    QWidget* taskList();
    QWidget* historyPane();
    // Opens the question; confirm runs on the destructive answer only.
    void ask(DestructiveConfirmation* box, std::function<void()> confirm);

    AutomationPageModel model_;
    QWidget* content_ = nullptr;
    HistoryListView* history_ = nullptr;
    TaskEditorView* editor_ = nullptr;
    DestructiveConfirmation* confirmation_ = nullptr;
    std::vector<Subscription> subscriptions_;
    bool rebuildQueued_ = false;
};

}  // namespace kelvara::app
