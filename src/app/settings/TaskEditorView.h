#pragma once
// The 400 × 600 sheet that creates or edits a task, over its view-model.
#include <QDialog>
#include <vector>

#include "app/settings/TaskEditorModel.h"

class QSlider;

namespace kelvara::app {

class TaskChoiceRow;
class TintLabel;

class TaskEditorView final : public QDialog {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 600;

    // onDismiss closes the sheet: the page clears its flags.
    TaskEditorView(TaskScheduler& scheduler, std::optional<ScheduledTask> editingTask, std::function<void()> onDismiss,
                   QWidget* parent = nullptr);
    TaskEditorModel& model() { return model_; }

private:
    void build();
    QWidget* valueSection(QWidget* parent);
    // Shows the model's choices in the controls built once, so that a
    // choice keeps the sheet where the user has scrolled it.
    void sync();

    TaskEditorModel model_;
    std::vector<std::pair<TaskActionType, TaskChoiceRow*>> actionRows_;
    std::vector<std::pair<TaskRepeatType, TaskChoiceRow*>> repeatRows_;
    QWidget* value_ = nullptr;
    TintLabel* valueCaption_ = nullptr;
    TintLabel* valueShown_ = nullptr;
    QSlider* slider_ = nullptr;
    TintLabel* refusal_ = nullptr;
};

}  // namespace kelvara::app
