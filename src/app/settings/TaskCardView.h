#pragma once
// One task on the schedule page: badge, title, time and rule, the next run,
// and run-now, edit, delete and the enable switch. It keeps no state: each
// control reports through its callback.
#include <QWidget>
#include <functional>

#include "app/settings/TaskCardModel.h"

namespace kelvara::app {

class SwitchControl;

struct TaskCardActions {
    std::function<void()> onToggle;
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::function<void()> onRunNow;
};

class TaskCardView final : public QWidget {
public:
    static constexpr int kPadding = 14;
    static constexpr double kCornerRadius = 10;

    TaskCardView(const TaskCardModel& model, TaskCardActions actions, QWidget* parent = nullptr);
    SwitchControl* enableSwitch() const { return switch_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SwitchControl* switch_;
};

}  // namespace kelvara::app
