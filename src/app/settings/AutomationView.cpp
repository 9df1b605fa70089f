/*
 * Draws the schedule page as a tab bar over either the task list or the execution history, rebuilt
 * from scratch from AutomationPageModel each time. A change to the scheduler's tasks, its history
 * or the catch-up preference queues one rebuild on the event loop, while switching tabs rebuilds
 * at once. The task editor and both destructive confirmations open as window-modal dialogs. When
 * they finish, control goes back to the model, which keeps the flags saying what is showing.
 */
#include "app/settings/AutomationView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/settings/DestructiveConfirmation.h"
#include "app/settings/HistoryListView.h"
#include "app/settings/QtTone.h"
#include "app/settings/TaskCardView.h"
#include "app/settings/TaskEditorView.h"
#include "app/settings/TintLabel.h"
#include "app/settings/ToggleRow.h"
#include "app/settings/TonedPanel.h"
#include "app/ui/ControlStyle.h"
#include "app/ui/PaletteSymbolIcon.h"
#include "app/ui/StringTable.h"
#include "app/ui/SymbolIcons.h"
#include "app/ui/SymbolView.h"
#include "app/ui/WindowAppearance.h"

namespace kelvara::app {

namespace {

// Looks the key up in the string table and converts the result for Qt.
QString automationKey(const char* k) { return QString::fromStdString(ui::localized(k)); }

// A stack of symbol, title and explanation, centred, for the empty states.
QWidget* emptyState(const char* symbol, const char* title, const char* detail, QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    // Stretches above and below centre the stack vertically. taskList inserts its button at
    // count() - 1, so it relies on the last item being the closing stretch.
    column->addStretch();
    column->addWidget(new ui::SymbolView(symbol, 48, toInk(Tint::secondary), QSize(56, 56), pane), 0, Qt::AlignHCenter);
    column->addWidget(new TintLabel(automationKey(title), 15, QFont::Normal, Tint::secondary, pane), 0, Qt::AlignHCenter);
    auto* text = new TintLabel(automationKey(detail), 12, QFont::Normal, Tint::secondary, pane);
    text->setWraps();
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(text);
    column->addStretch();
    return pane;
}

QPushButton* labelled(const char* symbol, const char* title, Tone tone, QWidget* parent) {
    // The button has no text of its own. Its face is a row of symbol and toned label laid out
    // inside it.
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    ui::applyControlStyle(button);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(new ui::SymbolView(symbol, 12, toInk(tone), QSize(14, 14), button));
    row->addWidget(new TintLabel(automationKey(title), 13, QFont::Medium, tone, button));
    // The child widgets ignore the mouse so that presses reach the button itself.
    for (auto* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself by its own empty text, not by a layout inside it, so the row's
    // hint is copied into the minimum size to keep the row from being clipped.
    button->setMinimumWidth(row->sizeHint().width());
    button->setMinimumHeight(row->sizeHint().height());
    return button;
}

}  // namespace

AutomationView::AutomationView(TaskScheduler& scheduler, SettingsManager& settings, QWidget* parent)
    : QWidget(parent), model_(scheduler, settings) {
    // Every observed change goes through queueRebuild, so several changes in one turn of the event
    // loop produce a single rebuild.
    auto queue = [this](const auto&) { queueRebuild(); };
    subscriptions_.push_back(scheduler.tasks.observeChanges(queue));
    subscriptions_.push_back(scheduler.executionHistory.observeChanges(queue));
    subscriptions_.push_back(settings.autoCatchUpMissedTasks.observeChanges(queue));
    // This outer layout only ever holds the current content widget, which rebuild swaps out.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    rebuild();
}

void AutomationView::queueRebuild() {
    // rebuildQueued_ stays true until the posted call runs, so requests made before then are
    // dropped.
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    // The call is posted with this view as its context, so it runs on the view's thread and is not
    // made if the view has been destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        rebuildQueued_ = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void AutomationView::selectTab(AutomationTab tab) {
    model_.selectedTab = tab;
    // A tab click rebuilds immediately instead of going through the queue.
    rebuild();
}

// Replaces the whole content instead of updating it. The old widget is hidden and deleted later,
// because the click that caused the rebuild may still be running inside one of its buttons.
void AutomationView::rebuild() {
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // history_ points into the old content, so it is cleared before the new pane may set it again.
    history_ = nullptr;
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tabBar());
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet("color: rgba(128,128,128,60)");
    column->addWidget(divider);
    // Stretch factor 1 gives all remaining height to the list or the history pane.
    column->addWidget(model_.selectedTab == AutomationTab::tasks ? taskList() : historyPane(), 1);
    layout()->addWidget(content_);
}

QWidget* AutomationView::tabBar() {
    auto* bar = new QWidget(content_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(0);
    // One flat button for each AutomationTab case, in allCases order. The selected tab is bold,
    // accent-coloured and underlined.
    for (auto tab : allCases<AutomationTab>()) {
        const bool selected = tab == model_.selectedTab;
        auto* button = new QPushButton(bar);
        button->setFlat(true);
        ui::applyControlStyle(button);
        auto* stack = new QVBoxLayout(button);
        stack->setContentsMargins(16, 10, 16, 0);
        stack->setSpacing(8);
        // The text is converted with an explicit length, so it does not need a terminating null.
        stack->addWidget(new TintLabel(QString::fromUtf8(rawText(tab).data(), static_cast<int>(rawText(tab).size())), 13,
                                       selected ? QFont::DemiBold : QFont::Normal,
                                       selected ? Tint::accent : Tint::secondary, button));
        auto* underline = new QFrame(button);
        underline->setFixedHeight(2);
        // An unselected tab keeps a transparent underline of the same height, so both tab buttons
        // stay the same size.
        underline->setStyleSheet(selected ? "background: palette(highlight)" : "background: transparent");
        stack->addWidget(underline);
        for (auto* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setMinimumSize(stack->sizeHint());
        // The click rebuilds the page, so this button is deleted later along with the old content.
        QObject::connect(button, &QPushButton::clicked, [this, tab] { selectTab(tab); });
        row->addWidget(button);
    }
    row->addStretch();
    // The template menu and the delete-all and new-task commands appear only on the tasks tab.
    if (model_.showsCommandGroup()) {
        auto* commands = new QHBoxLayout;
        commands->setContentsMargins(0, 0, 20, 0);
        commands->setSpacing(10);
        // A bordered button with its symbol; Qt leaves room for the menu's arrow.
        auto* templates = new QPushButton(automationKey("模板"), bar);
        ui::applyControlStyle(templates);
        ui::PaletteSymbolIcon::set(
            templates, "doc.on.doc", [](const QPalette& p) { return p.color(QPalette::ButtonText); }, 14, 16);
        auto* menu = new QMenu(templates);
        ui::followParentAppearance(menu);
        for (const auto& preset : TaskTemplate::presets()) {
            menu->addAction(QString::fromUtf8(preset.name.data(), static_cast<int>(preset.name.size())),
                            [this, &preset] {
                                model_.chooseTemplate(preset);
                                // A refused template changes no list, so nothing else redraws.
                                queueRebuild();
                            });
        }
        templates->setMenu(menu);
        commands->addWidget(templates);
        // Dimmed while there is nothing to delete.
        const bool canDelete = model_.isDeleteAllEnabled();
        auto* deleteAll = labelled("trash", "全部清除", Tone(Tint::red, canDelete ? 1.0 : 0.4), bar);
        deleteAll->setEnabled(canDelete);
        QObject::connect(deleteAll, &QPushButton::clicked, [this] { askDeleteAll(); });
        commands->addWidget(deleteAll);
        auto* create = new QPushButton(automationKey("新建任务"), bar);
        ui::applyPrimaryButtonStyle(create);
        // The style draws the symbol's shape in the label's colour.
        create->setIcon(ui::SymbolIcons::icon("plus.circle.fill", Qt::white, 14, 16));
        QObject::connect(create, &QPushButton::clicked, [this] {
            // newTask clears editingTask, so the editor opens blank instead of holding the last
            // edited task.
            model_.newTask();
            openEditor();
        });
        commands->addWidget(create);
        row->addLayout(commands);
    }
    return bar;
}

QWidget* AutomationView::taskList() {
    // A scrolling column with the catch-up card first, then the last template's refusal if it
    // still applies, then either the empty state or one card per task.
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    // No Tab stop of its own: it scrolls to the control that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // inner has no parent here. setWidget at the end hands it to the scroll area, which then owns
    // it.
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* catchUp = new TonedPanel(Tint::controlBackground, 10, inner);
    auto* card = new QVBoxLayout(catchUp);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(6);
    // The switch writes straight to the preference, and that change queues a rebuild through the
    // constructor's subscription.
    card->addWidget(new ToggleRow(ui::localized("自动补做未完成的任务"),
                                  ui::localized("启用后，睡眠或关机期间错过执行的任务，会在下次唤醒时自动补上。"),
                                  BoolBinding::to(model_.settings().autoCatchUpMissedTasks), catchUp));
    auto* off = new TintLabel(automationKey("关闭时，只有在开机状态下刚好到点才会执行，漏过就不再补。"), 10, QFont::Normal,
                              Tint::secondary, catchUp);
    off->setWraps();
    card->addWidget(off);
    auto* catchUpRow = new QHBoxLayout;
    catchUpRow->setContentsMargins(20, 12, 20, 0);
    catchUpRow->addWidget(catchUp);
    column->addLayout(catchUpRow);

    // Recomputed on every rebuild, so the line disappears once templateRefusal stops reporting a
    // refusal.
    if (auto refusal = model_.templateRefusal()) {
        auto* line = new TintLabel(QString::fromStdString(*refusal), 12, QFont::Normal, Tint::red, inner);
        line->setWraps();
        line->setContentsMargins(20, 12, 20, 0);
        column->addWidget(line);
    }

    auto& scheduler = model_.scheduler();
    if (model_.showsEmptyTasks()) {
        auto* empty = emptyState("timer", "暂无定时任务", "点击右上角「新建任务」创建你的第一个自动化任务", inner);
        auto* create = new QPushButton(automationKey("创建任务"), empty);
        ui::applyPrimaryButtonStyle(create);
        QObject::connect(create, &QPushButton::clicked, [this] {
            model_.createFromEmptyState();
            openEditor();
        });
        // Under the hint, above the closing stretch.
        auto* stack = static_cast<QVBoxLayout*>(empty->layout());
        // count() - 1 is the index of emptyState's closing stretch.
        stack->insertWidget(stack->count() - 1, create, 0, Qt::AlignHCenter);
        column->addWidget(empty, 1);
    } else {
        auto* cards = new QVBoxLayout;
        cards->setContentsMargins(20, 20, 20, 20);
        cards->setSpacing(8);
        // now and zone are read once, so every card is built against the same moment.
        const WallTime now = scheduler.now();
        const auto& zone = scheduler.timeZone();
        for (const auto& task : scheduler.tasks()) {
            TaskCardActions actions;
            // Each action keeps its own copy of the task, but holds the scheduler by reference, so
            // the scheduler must outlive the card.
            actions.onToggle = [&scheduler, task] { scheduler.toggleTask(task); };
            // Only edit goes through the model, which records the task for the editor before the
            // sheet opens. Toggle, delete and run call the scheduler directly.
            actions.onEdit = [this, task] {
                model_.editTask(task);
                openEditor();
            };
            actions.onDelete = [&scheduler, task] { scheduler.deleteTask(task); };
            actions.onRunNow = [&scheduler, task] { scheduler.runTaskNow(task); };
            cards->addWidget(new TaskCardView(TaskCardModel::make(task, now, zone), std::move(actions), inner));
        }
        column->addLayout(cards);
        column->addStretch();
    }
    scroll->setWidget(inner);
    return scroll;
}

QWidget* AutomationView::historyPane() {
    // With no records it returns only the empty state and leaves history_ null.
    if (model_.showsEmptyHistory()) return emptyState("clock", "暂无执行记录", "任务执行后会在这里显示记录", content_);
    auto* pane = new QWidget(content_);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(20, 12, 20, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->addStretch();
    auto* clear = labelled("trash", "清除历史", Tint::red, pane);
    QObject::connect(clear, &QPushButton::clicked, [this] { askClearHistory(); });
    header->addWidget(clear);
    column->addLayout(header);
    auto& scheduler = model_.scheduler();
    // The zone is given as a callback that reads the scheduler's zone each time it is called.
    history_ = new HistoryListView([&scheduler]() -> const date::time_zone& { return scheduler.timeZone(); }, pane);
    // The list receives the address of the scheduler's history container, not a copy of the
    // records.
    history_->setRecords(&scheduler.executionHistory());
    column->addSpacing(20);
    column->addWidget(history_, 1);
    return pane;
}

void AutomationView::openEditor() {
    // Does nothing unless the model has asked for the sheet, and never opens a second editor while
    // one exists.
    if (!model_.showingAddTask || editor_) return;
    // The editor receives the scheduler, the task to edit (empty for a new task) and a callback
    // that dismisses through the model.
    editor_ = new TaskEditorView(model_.scheduler(), model_.editingTask, [this] { model_.dismissEditor(); }, this);
    // Runs whichever way the dialog closed: the dialog is deleted later and the model's editor
    // state is reset. dismissEditor only clears flags, so also running it from the callback leaves
    // the same state.
    QObject::connect(editor_, &QDialog::finished, [this] {
        editor_->deleteLater();
        editor_ = nullptr;
        model_.dismissEditor();
    });
    editor_->open();
}

void AutomationView::askDeleteAll() {
    // The model's flag is raised before the box opens. confirmDeleteAll or cancelDialogs lowers it
    // again, whichever answer is given.
    model_.requestDeleteAll();
    ask(new DestructiveConfirmation(automationKey("删除全部任务？"), automationKey("将删除所有定时任务（含已停用的），此操作不可撤销。"),
                                    automationKey("全部删除"), automationKey("取消"), this),
        [this] { model_.confirmDeleteAll(); });
}

void AutomationView::askClearHistory() {
    model_.requestClearHistory();
    ask(new DestructiveConfirmation(automationKey("清除全部执行历史？"), automationKey("将删除所有任务执行记录，此操作不可撤销。"),
                                    automationKey("清除历史"), automationKey("取消"), this),
        [this] { model_.confirmClearHistory(); });
}

void AutomationView::ask(DestructiveConfirmation* box, std::function<void()> confirm) {
    // confirmation_ points at the box only while it is open.
    confirmation_ = box;
    // The answer chooses between the confirm action and cancelDialogs. The box is deleted later
    // because finished is emitted from inside it.
    QObject::connect(box, &QMessageBox::finished, [this, box, confirm = std::move(confirm)] {
        if (box->confirmed()) {
            confirm();
        } else {
            model_.cancelDialogs();
        }
        box->deleteLater();
        confirmation_ = nullptr;
    });
    box->open();
}

}  // namespace kelvara::app
