#include "app/settings/TaskEditorView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/settings/QtTone.h"
#include "app/settings/SwitchControl.h"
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

// A choice row: rounded, tinted when selected, the whole row a button.
class ChoiceRow final : public QWidget {
public:
    ChoiceRow(const std::string& symbol, const std::string& title, bool selected, std::function<void()> onPress,
              QWidget* parent)
        : QWidget(parent), selected_(selected), onPress_(std::move(onPress)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);
        if (!symbol.empty()) {
            row->addWidget(
                new ui::SymbolView(symbol, 14, toInk(selected ? Tint::accent : Tint::secondary), QSize(24, 16), this));
        }
        row->addWidget(new TintLabel(editorText(title), 13, QFont::Normal, selected ? Tint::primary : Tint::secondary, this));
        row->addStretch();
        if (selected) row->addWidget(new ui::SymbolView("checkmark", 12, toInk(Tint::accent), QSize(14, 14), this));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        p.fillPath(path, toQColor(selected_ ? Tone(Tint::accent, 0.16) : Tone(Tint::controlBackground, 0.5), palette()));
        // The chosen row is outlined in the accent, so it reads in the dark too.
        if (selected_) p.strokePath(path, QPen(ui::ControlColors::of(palette()).trackFill, 1.5));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onPress_) onPress_();
    }

private:
    bool selected_;
    std::function<void()> onPress_;
};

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
    rebuild();
}

void TaskEditorView::rebuild() {
    delete layout();
    if (body_) body_->deleteLater();
    body_ = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(body_);
    auto* page = new QVBoxLayout(body_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(new TintLabel(editorText(model_.title()), 15, QFont::DemiBold, Tint::primary, body_));
    header->addStretch();
    auto* close = new QToolButton(body_);
    close->setAutoRaise(true);
    close->setFixedSize(22, 22);
    (new ui::SymbolView("xmark.circle.fill", 18, toInk(Tint::secondary), QSize(22, 22), close))
        ->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(close, &QToolButton::clicked, [this] { model_.dismiss(); });
    header->addWidget(close);
    page->addLayout(header);

    auto* scroll = new QScrollArea(body_);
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
    auto* name = new QLineEdit(editorText(model_.taskName), sections);
    name->setPlaceholderText(editorKey("输入任务名称（可选）"));
    QObject::connect(name, &QLineEdit::textChanged, [this](const QString& t) { model_.taskName = t.toStdString(); });
    nameSection->addWidget(name);
    column->addLayout(nameSection);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(editorCaption("执行操作", sections));
    for (auto action : allCases<TaskActionType>()) {
        actions->addWidget(new ChoiceRow(std::string(iconName(action)), std::string(displayName(action)),
                                         action == model_.actionType, [this, action] {
                                             model_.selectAction(action);
                                             QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
                                         },
                                         sections));
    }
    column->addLayout(actions);

    if (model_.showsValue()) {
        auto* value = new QVBoxLayout;
        value->setSpacing(8);
        auto* line = new QHBoxLayout;
        line->addWidget(new TintLabel(editorText(model_.valueCaption()), 12, QFont::Medium, Tint::secondary, sections));
        line->addStretch();
        auto* shown = new TintLabel(editorText(model_.valueText()), 14, QFont::Bold, Tint::accent, sections);
        line->addWidget(shown);
        value->addLayout(line);
        auto* slider = new QSlider(Qt::Horizontal, sections);
        ui::applyControlStyle(slider);
        slider->setRange(TaskEditorModel::kSliderMin / TaskEditorModel::kSliderStep,
                         TaskEditorModel::kSliderMax / TaskEditorModel::kSliderStep);
        slider->setValue(static_cast<int>(model_.actionValue / TaskEditorModel::kSliderStep));
        QObject::connect(slider, &QSlider::valueChanged, [this, shown](int stop) {
            model_.setSliderPosition(stop * static_cast<double>(TaskEditorModel::kSliderStep));
            shown->setText(editorText(model_.valueText()));
        });
        value->addWidget(slider);
        column->addLayout(value);
    }

    auto* timeSection = new QVBoxLayout;
    timeSection->setSpacing(8);
    timeSection->addWidget(editorCaption("执行时间", sections));
    auto* time = new QTimeEdit(QTime::fromString(editorText(model_.timeText()), "HH:mm"), sections);
    time->setDisplayFormat("HH:mm");
    QObject::connect(time, &QTimeEdit::timeChanged, [this](const QTime& t) { model_.setTimeOfDay(t.hour(), t.minute()); });
    timeSection->addWidget(time, 0, Qt::AlignLeft);
    column->addLayout(timeSection);

    auto* repeats = new QVBoxLayout;
    repeats->setSpacing(8);
    repeats->addWidget(editorCaption("重复周期", sections));
    for (auto repeat : allCases<TaskRepeatType>()) {
        repeats->addWidget(new ChoiceRow("", std::string(displayName(repeat)), repeat == model_.repeatType,
                                         [this, repeat] {
                                             model_.repeatType = repeat;
                                             QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
                                         },
                                         sections));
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

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(10);
    auto* cancel = new QPushButton(editorKey("取消"), body_);
    auto* save = new QPushButton(editorText(model_.saveTitle()), body_);
    ui::applyPrimaryButtonStyle(save);
    QObject::connect(cancel, &QPushButton::clicked, [this] { model_.dismiss(); });
    QObject::connect(save, &QPushButton::clicked, [this] { model_.save(); });
    footer->addWidget(cancel, 1);
    footer->addWidget(save, 1);
    page->addLayout(footer);
}

}  // namespace kelvara::app
