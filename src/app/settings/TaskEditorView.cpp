/*
 * Builds the modal task sheet once over a TaskEditorModel. It has a header with a close button; a
 * scrolling column of name, action choices, value slider, time, repeat choices and enable switch;
 * a hidden refusal line; and cancel and save buttons. Each control writes straight into the model,
 * and choices that change what is shown call sync(), which reselects rows and shows or hides the
 * value section without rebuilding anything. Every close goes through the model's dismiss, which
 * runs the caller's onDismiss and then accepts the dialog; save reaches it only when the scheduler
 * takes the task.
 */
#include "app/settings/TaskEditorView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/settings/QtTone.h"
#include "app/settings/SwitchControl.h"
#include "app/settings/TaskChoiceRow.h"
#include "app/settings/TintLabel.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolView.h"
#include "app/ui/WindowAppearance.h"
#include "app/ui/Contrast.h"
#include "app/ui/ControlStyle.h"

namespace kelvara::app {

namespace {

QString editorText(const std::string& s) { return QString::fromStdString(s); }
QString editorKey(const char* k) { return QString::fromStdString(ui::localized(k)); }

TintLabel* editorCaption(const char* k, QWidget* parent) { return new TintLabel(editorKey(k), 12, QFont::Medium, Tint::secondary, parent); }

}  // namespace

TaskEditorView::TaskEditorView(TaskScheduler& scheduler, std::optional<ScheduledTask> editingTask,
                               std::function<void()> onDismiss, QWidget* parent)
    : QDialog(parent), model_(scheduler, std::move(editingTask), [this, onDismiss = std::move(onDismiss)] {
          if (onDismiss) onDismiss();
          accept();
      }) {
    ui::followParentAppearance(this);
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(editorText(model_.title()));
    // build() must come before sync(), since sync works on the rows, labels and slider that build
    // creates.
    build();
    sync();
}

void TaskEditorView::build() {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(new TintLabel(editorText(model_.title()), 15, QFont::DemiBold, Tint::primary, this));
    header->addStretch();
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setFixedSize(22, 22);
    (new ui::SymbolView("xmark.circle.fill", 18, toInk(Tint::secondary), QSize(22, 22), close))
        ->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Close and cancel both go through the model, so the caller's onDismiss runs for them too.
    QObject::connect(close, &QToolButton::clicked, [this] { model_.dismiss(); });
    header->addWidget(close);
    page->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* sections = new QWidget;
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);

    auto* nameSection = new QVBoxLayout;
    nameSection->setSpacing(6);
    nameSection->addWidget(editorCaption("任务名称", sections));
    auto* name = new QLineEdit(sections);
    name->setPlaceholderText(editorKey("输入任务名称（可选）"));
    // Qt counts UTF-16 units: a name of characters beyond the BMP stops
    // short of the bound, never past it.
    name->setMaxLength(static_cast<int>(TaskScheduler::kMaxTaskNameLength));
    // This is connected before the setText below, so the shortened initial text also reaches
    // model_.taskName.
    QObject::connect(name, &QLineEdit::textChanged, [this](const QString& t) { model_.taskName = t.toStdString(); });
    // Set once the field has its bound, so that an older, longer name is
    // shortened in the field and the model alike.
    name->setText(editorText(model_.taskName));
    nameSection->addWidget(name);
    column->addLayout(nameSection);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(editorCaption("执行操作", sections));
    for (auto action : allCases<TaskActionType>()) {
        auto* row = new TaskChoiceRow(std::string(iconName(action)), std::string(displayName(action)), [this, action] {
            // selectAction may reset actionValue, so sync refreshes both the selection marks and
            // the value section.
            model_.selectAction(action);
            sync();
        }, sections);
        actions->addWidget(row);
        actionRows_.emplace_back(action, row);
    }
    column->addLayout(actions);
    column->addWidget(valueSection(sections));

    auto* timeSection = new QVBoxLayout;
    timeSection->setSpacing(8);
    timeSection->addWidget(editorCaption("执行时间", sections));
    // The control starts from the model's time as text, parsed in the same hours-and-minutes shape
    // that timeText formats.
    auto* time = new QTimeEdit(QTime::fromString(editorText(model_.timeText()), "HH:mm"), sections);
    time->setDisplayFormat("HH:mm");
    // This is connected after the initial time is set, so building the sheet does not rewrite
    // selectedTime.
    QObject::connect(time, &QTimeEdit::timeChanged, [this](const QTime& t) { model_.setTimeOfDay(t.hour(), t.minute()); });
    timeSection->addWidget(time, 0, Qt::AlignLeft);
    column->addLayout(timeSection);

    auto* repeats = new QVBoxLayout;
    repeats->setSpacing(8);
    repeats->addWidget(editorCaption("重复周期", sections));
    for (auto repeat : allCases<TaskRepeatType>()) {
        auto* row = new TaskChoiceRow("", std::string(displayName(repeat)), [this, repeat] {
            // Repeat rows set the field directly, and sync only moves the selection mark.
            model_.repeatType = repeat;
            sync();
        }, sections);
        repeats->addWidget(row);
        repeatRows_.emplace_back(repeat, row);
    }
    column->addLayout(repeats);

    auto* enable = new QHBoxLayout;
    enable->setContentsMargins(12, 12, 12, 12);
    enable->addWidget(new TintLabel(editorKey("启用此任务"), 13, QFont::Medium, Tint::primary, sections));
    enable->addStretch();
    // The switch draws what it is given: it shows the field once set.
    auto shown = std::make_shared<SwitchControl*>(nullptr);
    auto* toggle = new SwitchControl([this, shown](bool on) {
        model_.isEnabled = on;
        if (*shown) (*shown)->setOn(on);
    }, sections);
    *shown = toggle;
    toggle->setOn(model_.isEnabled);
    enable->addWidget(toggle);
    column->addLayout(enable);
    column->addStretch();
    scroll->setWidget(sections);
    page->addWidget(scroll, 1);

    // Why a save was refused, over the buttons it answers.
    refusal_ = new TintLabel(QString(), 12, QFont::Normal, Tint::red, this);
    refusal_->setWraps();
    refusal_->setContentsMargins(16, 8, 16, 0);
    refusal_->hide();
    page->addWidget(refusal_);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(10);
    auto* cancel = new QPushButton(editorKey("取消"), this);
    auto* save = new QPushButton(editorText(model_.saveTitle()), this);
    ui::applyPrimaryButtonStyle(save);
    QObject::connect(cancel, &QPushButton::clicked, [this] { model_.dismiss(); });
    QObject::connect(save, &QPushButton::clicked, [this] {
        model_.save();
        // After each save attempt the line shows the refusal text, or it is emptied and hidden; on
        // success the dialog has already been accepted.
        refusal_->setText(editorText(model_.refusal.value_or("")));
        refusal_->setVisible(model_.refusal.has_value());
    });
    footer->addWidget(cancel, 1);
    footer->addWidget(save, 1);
    page->addLayout(footer);
}

// The slider's caption and figure, shown while the action takes a value.
QWidget* TaskEditorView::valueSection(QWidget* parent) {
    value_ = new QWidget(parent);
    auto* value = new QVBoxLayout(value_);
    value->setContentsMargins(0, 0, 0, 0);
    value->setSpacing(8);
    auto* line = new QHBoxLayout;
    valueCaption_ = new TintLabel(QString(), 12, QFont::Medium, Tint::secondary, value_);
    line->addWidget(valueCaption_);
    line->addStretch();
    valueShown_ = new TintLabel(QString(), 14, QFont::Bold, Tint::accent, value_);
    line->addWidget(valueShown_);
    value->addLayout(line);
    slider_ = new QSlider(Qt::Horizontal, value_);
    ui::applyControlStyle(slider_);
    // Slider positions are stops, not percents: 20 / 5 = 4 up to 100 / 5 = 20, seventeen stops in
    // all.
    slider_->setRange(TaskEditorModel::kSliderMin / TaskEditorModel::kSliderStep,
                      TaskEditorModel::kSliderMax / TaskEditorModel::kSliderStep);
    QObject::connect(slider_, &QSlider::valueChanged, [this](int stop) {
        // Stop 13 gives 65, which setSliderPosition keeps because it already lies on a step.
        model_.setSliderPosition(stop * static_cast<double>(TaskEditorModel::kSliderStep));
        valueShown_->setText(editorText(model_.valueText()));
    });
    value->addWidget(slider_);
    return value_;
}

void TaskEditorView::sync() {
    for (auto [action, row] : actionRows_) row->setSelected(action == model_.actionType);
    for (auto [repeat, row] : repeatRows_) row->setSelected(repeat == model_.repeatType);
    value_->setVisible(model_.showsValue());
    // While the section is hidden, its caption, slider and figure are not refreshed; the next sync
    // that shows them does it.
    if (!model_.showsValue()) return;
    valueCaption_->setText(editorText(model_.valueCaption()));
    {
        // Signals are blocked so that setting the slider does not write back into the model. For
        // example, an edited value of 83 puts the slider at stop 16 (80), while actionValue and
        // the figure stay at 83.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(model_.actionValue / TaskEditorModel::kSliderStep));
    }
    valueShown_->setText(editorText(model_.valueText()));
}

}  // namespace kelvara::app
