#pragma once
// The 400 × 600 sheet that creates or edits a task, over its view-model.
#include <QDialog>
#include <memory>

#include "app/settings/TaskEditorModel.h"

class QTimeEdit;

namespace kelvara::app {

class TaskEditorView final : public QDialog {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 600;

    // onDismiss closes the sheet: the page clears its flags.
    TaskEditorView(TaskScheduler& scheduler, std::optional<ScheduledTask> editingTask, std::function<void()> onDismiss,
                   QWidget* parent = nullptr);
    TaskEditorModel& model() { return model_; }

private:
    void rebuild();

    TaskEditorModel model_;
    QWidget* body_ = nullptr;
};

}  // namespace kelvara::app
