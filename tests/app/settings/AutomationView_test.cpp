/*
 * Widget tests for the automation page under an offscreen Qt application, on the same Berlin clock
 * and scheduler as the model tests. One test renders the empty page, task list, dialogs, editor
 * and history in light and dark palettes and saves them as PNGs. Along the way it reads button
 * pixels to check that symbols and menu arrows take their label's colour. The other tests check
 * that destructive confirmations answer Return with cancel, and that the history list paints only
 * its visible rows. They also cover saving through the editor, creating a task by clicks, the
 * full-list messages, and the editor keeping its scroll position when a choice is clicked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTimeEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <map>

#include "app/automation/AutomationTestTimes.h"
#include "app/settings/AutomationView.h"
#include "app/settings/DestructiveConfirmation.h"
#include "app/settings/HistoryListView.h"
#include "app/settings/TaskEditorView.h"
#include "app/ui/WheelNeedsFocus.h"
#include "base/ManualExecutor.h"
#include "support/MemoryDefaults.h"
#include "support/OffscreenApplication.h"
#include "support/WindowSystemInput.h"

namespace kelvara::app {
namespace {

using testing::local;
using testing::zone;

// The one zone used for the clock, the scheduler and every expected time.
constexpr const char* Berlin = "Europe/Berlin";

// Gives each appearance its own window, base, text and button colours; the highlight is the same
// blue in both.
QPalette paletteFor(bool dark) {
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    p.setColor(QPalette::Base, dark ? QColor(40, 40, 44) : QColor(255, 255, 255));
    p.setColor(QPalette::WindowText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Text, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::ButtonText, dark ? QColor(236, 236, 240) : QColor(24, 24, 28));
    p.setColor(QPalette::Button, dark ? QColor(58, 58, 62) : QColor(236, 236, 238));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return p;
}

// Draws the grab over an image already filled with the widget's window colour, so see-through
// parts get the page's background. Writes automation-<name>-light.png or -dark.png under
// KELVARA_SCREENSHOT_DIR.
void save(QWidget& w, const std::string& name, bool dark) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(w.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, w.grab());
    image.save(QString::fromStdString(std::string(KELVARA_SCREENSHOT_DIR) + "/automation-" + name +
                                      (dark ? "-dark" : "-light") + ".png"));
}

// The largest difference on any one channel, from 0 to 255: (10,20,30) against (40,20,25) gives
// 30.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// What a button shows on its fill, read from its pixels: the ink of its
// symbol, its label and its menu arrow (when it has one), each the pixel
// of its columns that stands farthest from the fill. The parts are the
// runs of inked columns, apart by more than a glyph's own gaps.
struct ButtonInks {
    QColor fill, symbol, label, arrow;
};

// The fill is the most common colour on the middle row. Each inner column then contributes the
// pixel of its middle half that is farthest from the fill. Columns within 40 of the fill count as
// blank, and inked columns no more than 4 apart join one run. For example, columns 10–18 and 21–30
// form one run, and 40 starts the next.
ButtonInks inksOf(QPushButton& button) {
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Only the middle half of the rows is read, which stays clear of the top and bottom outline.
    const int top = image.height() / 4;
    const int bottom = image.height() * 3 / 4;
    std::map<QRgb, int> counts;
    // Colours are counted along the middle row; max_element takes the first colour with the
    // highest count.
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, image.height() / 2)];
    ButtonInks inks;
    inks.fill = QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first);
    // Columns clear of the edge's outline and focus ring.
    struct Run {
        int from, to;
        QColor ink;
    };
    std::vector<Run> runs;
    constexpr int kEdge = 5;
    constexpr int kGap = 4;
    for (int x = kEdge; x < image.width() - kEdge; ++x) {
        QColor ink = inks.fill;
        for (int y = top; y < bottom; ++y) {
            if (distance(image.pixelColor(x, y), inks.fill) > distance(ink, inks.fill)) ink = image.pixelColor(x, y);
        }
        // Columns too close to the fill carry no ink, for example antialiasing or faint shading.
        if (distance(ink, inks.fill) < 40) continue;
        // Starts a new run when more than kGap columns have passed since the last inked column.
        if (runs.empty() || x - runs.back().to > kGap) runs.push_back({x, x, ink});
        Run& run = runs.back();
        run.to = x;
        // A run keeps its strongest ink, so thin antialiased edges do not stand for the glyph.
        if (distance(ink, inks.fill) > distance(run.ink, inks.fill)) run.ink = ink;
    }
    // With fewer than two runs there is no symbol-and-label pair, so only the fill is filled in
    // and the other colours stay default-constructed.
    if (runs.size() < 2) return inks;
    inks.symbol = runs.front().ink;
    const bool hasArrow = button.menu() != nullptr;
    // With a menu, the last run is taken as the arrow and left out of the label search below.
    if (hasArrow) inks.arrow = runs.back().ink;
    inks.label = inks.fill;
    // The label is the strongest ink among the runs between the symbol and the arrow, or the last
    // run when there is no arrow.
    for (std::size_t i = 1; i + (hasArrow ? 1 : 0) < runs.size(); ++i) {
        if (distance(runs[i].ink, inks.fill) > distance(inks.label, inks.fill)) inks.label = runs[i].ink;
    }
    return inks;
}

struct AutomationViewTest : ::testing::Test {
    // Runs once for the whole suite: it creates the offscreen application and the screenshot
    // folder.
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        QDir().mkpath(KELVARA_SCREENSHOT_DIR);
    }
    ManualExecutor main;
    std::shared_ptr<test_support::MemoryDefaults> defaults = std::make_shared<test_support::MemoryDefaults>();
    SettingsManager settings{defaults, nullptr, nullptr};
    std::unique_ptr<TaskScheduler> scheduler;

    AutomationViewTest() {
        main.manualClock().setWall(local(Berlin, 2025, 3, 4, 10, 15));
        TaskSchedulerDependencies deps;
        deps.chargeService = []() -> ChargeService* { return nullptr; };
        deps.defaults = defaults;
        deps.timeZone = []() -> const date::time_zone& { return zone(Berlin); };
        scheduler = std::make_unique<TaskScheduler>(main, std::move(deps));
    }
    void settle() {
        // Three rounds, so events posted while earlier ones are handled also get their turn before
        // the test reads widgets.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Three tasks: an enabled daily 70% limit at 02:30, a disabled pause, and a one-shot discharge
    // on 03-05 09:00.
    void addTasks() {
        ScheduledTask daily;
        daily.name = "每天 02:30 设置充电限制 70%";
        daily.actionValue = 70;
        daily.repeatType = TaskRepeatType::daily;
        daily.time = local(Berlin, 2025, 3, 4, 2, 30);
        daily.createdAt = main.wallNow();
        ScheduledTask off = daily;
        // The copies of daily would share its id, so each gets a new one and the three are
        // distinct tasks.
        off.id = Uuid::random();
        off.name = "";
        off.actionType = TaskActionType::pauseCharging;
        off.isEnabled = false;
        ScheduledTask once = daily;
        once.id = Uuid::random();
        once.name = "";
        once.actionType = TaskActionType::dischargeTo;
        once.repeatType = TaskRepeatType::none;
        once.time = local(Berlin, 2025, 3, 5, 9, 0);
        for (const auto& t : {daily, off, once}) scheduler->addTask(t);
    }
    // Even records succeed and odd ones fail. Record i is dated 09:07 minus i minutes, so the list
    // runs from newest to oldest.
    void addRecords(int n) {
        std::vector<TaskExecutionRecord> records;
        for (int i = 0; i < n; ++i) {
            records.push_back({Uuid::random(), Uuid::random(), i % 2 ? "夜间暂停" : "设置充电限制",
                               i % 2 ? TaskActionType::pauseCharging : TaskActionType::setChargeLimit, main.wallNow(),
                               local(Berlin, 2025, 3, 5, 9, 7) - std::chrono::minutes(i), i % 2 == 0,
                               i % 2 ? "补做：未连接到 Helper" : "已设置充电限制为 70%", i % 2 == 1});
        }
        scheduler->executionHistory = records;
    }
};

// The sheets and alerts follow the page's appearance, also where the
// system's is the other one.
TEST_F(AutomationViewTest, ScreenshotsInLightAndDark) {
    // The system palette is saved and restored at the end. In between, the application runs under
    // the opposite appearance from the page's, so colours taken from the system would show up as
    // wrong.
    const QPalette system = QApplication::palette();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        QApplication::setPalette(paletteFor(!dark));
        const QColor window = paletteFor(dark).color(QPalette::Window);
        // The scheduler is shared by both rounds of the loop, so the history and tasks from the
        // light round are cleared first.
        scheduler->executionHistory = std::vector<TaskExecutionRecord>{};
        const auto tasks = scheduler->tasks();
        for (const auto& t : tasks) scheduler->deleteTask(t);
        AutomationView page(*scheduler, settings);
        page.setPalette(paletteFor(dark));
        page.resize(720, 560);
        page.show();
        settle();
        save(page, "empty", dark);

        // A symbol, and a menu's arrow, on a filled button take its label's
        // colour, in the page's colours, not in the system's the page was
        // built under: the bordered template button and the accent-filled
        // new-task button.
        for (const char* title : {"模板", "新建任务"}) {
            SCOPED_TRACE(title);
            QPushButton* button = nullptr;
            for (auto* b : page.findChildren<QPushButton*>()) {
                if (b->text() == title) button = b;
            }
            ASSERT_TRUE(button);
            const ButtonInks inks = inksOf(*button);
            // The label must stand at least 100 from the fill to be readable; the symbol and the
            // arrow must be within 24 of the label.
            EXPECT_GE(distance(inks.label, inks.fill), 100) << inks.label.name().toStdString() << " on "
                                                            << inks.fill.name().toStdString();
            EXPECT_LE(distance(inks.symbol, inks.label), 24)
                << "symbol " << inks.symbol.name().toStdString() << ", label " << inks.label.name().toStdString();
            if (button->menu()) {
                EXPECT_LE(distance(inks.arrow, inks.label), 24)
                    << "arrow " << inks.arrow.name().toStdString() << ", label " << inks.label.name().toStdString();
            }
        }

        addTasks();
        settle();
        save(page, "tasks", dark);

        page.askDeleteAll();
        ASSERT_TRUE(page.confirmation());
        // The confirmation takes the page's window colour, not the application's opposite one.
        EXPECT_EQ(page.confirmation()->palette().color(QPalette::Window), window);
        settle();
        save(*page.confirmation(), "delete-all", dark);
        // Rejecting closes the box and deletes no task.
        page.confirmation()->reject();
        settle();
        EXPECT_EQ(scheduler->tasks().size(), 3u) << "cancel deletes nothing";

        // The model chooses a new task first; openEditor then builds the sheet for whatever the
        // model holds.
        page.model().newTask();
        page.openEditor();
        ASSERT_TRUE(page.editor());
        EXPECT_EQ(page.editor()->palette().color(QPalette::Window), window);
        settle();
        save(*page.editor(), "editor-new", dark);
        page.editor()->reject();
        settle();

        // The sheet opens for the first stored task, for the edit-mode screenshot.
        page.model().editTask(scheduler->tasks()[0]);
        page.openEditor();
        ASSERT_TRUE(page.editor());
        EXPECT_EQ(page.editor()->palette().color(QPalette::Window), window);
        settle();
        save(*page.editor(), "editor-edit", dark);
        page.editor()->reject();
        settle();

        page.selectTab(AutomationTab::history);
        settle();
        save(page, "history-empty", dark);

        // Records are assigned while the history tab is showing; after settle the list draws them,
        // so the page follows changes to the scheduler.
        addRecords(6);
        settle();
        save(page, "history", dark);
        page.selectTab(AutomationTab::tasks);
        settle();
    }
    QApplication::setPalette(system);
}

// A destructive question is answered with its destructive button by a
// click only: Return, delivered as a display delivers it, answers with
// cancel. Each message keeps to one line where it fits.
TEST_F(AutomationViewTest, ReturnAnswersADestructiveQuestionWithCancel) {
    addTasks();
    addRecords(3);
    AutomationView page(*scheduler, settings);
    page.resize(720, 560);
    page.show();
    settle();
    struct Case {
        const char* name;
        std::function<void()> ask;
        std::function<std::size_t()> count;
    };
    // Each case pairs the expected question text with the call that asks it and with the count it
    // would empty.
    const Case cases[] = {
        {"删除全部任务？", [&] { page.askDeleteAll(); }, [&] { return scheduler->tasks().size(); }},
        {"清除全部执行历史？", [&] { page.askClearHistory(); }, [&] { return scheduler->executionHistory().size(); }},
    };
    for (const auto& c : cases) {
        const std::size_t before = c.count();
        ASSERT_GT(before, 0u) << c.name;
        c.ask();
        settle();
        DestructiveConfirmation* box = page.confirmation();
        ASSERT_TRUE(box) << c.name;
        EXPECT_EQ(box->text().toStdString(), c.name);
        // Both the default button and the focus are on cancel, which is why Return, sent through
        // the window-system path, cancels.
        EXPECT_EQ(box->defaultButton(), box->cancelButton()) << c.name;
        EXPECT_EQ(box->cancelButton()->text().toStdString(), "取消");
        EXPECT_EQ(box->focusWidget(), box->cancelButton()) << c.name;
        auto* message = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_TRUE(message) << c.name;
        // The informative label is at least as wide as its text, so the message fits on one line.
        EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(message->text())) << c.name;
        test_support::keyClick(*box, Qt::Key_Return);
        settle();
        // After answering, the page no longer holds the box.
        EXPECT_EQ(page.confirmation(), nullptr) << c.name;
        EXPECT_EQ(c.count(), before) << "Return destroyed: " << c.name;

        c.ask();
        settle();
        ASSERT_TRUE(page.confirmation());
        // The destructive button, clicked directly, still empties the list.
        page.confirmation()->destructiveButton()->click();
        settle();
        EXPECT_EQ(c.count(), 0u) << "the destructive button still destroys: " << c.name;
    }
}

TEST_F(AutomationViewTest, TheHistoryPaintsOnlyTheRowsInView) {
    // Enough rows that painting every one of them would far exceed the 560-pixel view.
    addRecords(1000);
    AutomationView page(*scheduler, settings);
    page.resize(720, 560);
    page.selectTab(AutomationTab::history);
    page.show();
    settle();
    ASSERT_TRUE(page.historyList());
    // repaint paints the viewport right away, so paintedRows reflects the visible part of the
    // list.
    page.historyList()->viewport()->repaint();
    settle();
    EXPECT_GT(page.historyList()->paintedRows(), 0);
    // Fewer than 60 rows shows that only the rows inside the view were painted, not all 1000.
    EXPECT_LT(page.historyList()->paintedRows(), 60);
}

TEST_F(AutomationViewTest, TheEditorSavesThroughTheScheduler) {
    AutomationView page(*scheduler, settings);
    page.model().newTask();
    page.openEditor();
    ASSERT_TRUE(page.editor());
    page.editor()->model().setTimeOfDay(2, 30);
    page.editor()->model().repeatType = TaskRepeatType::daily;
    // The time 02:30 has passed at 10:15, but a daily task keeps today's date, 03-04; the save
    // also closes the sheet.
    page.editor()->model().save();
    settle();
    ASSERT_EQ(scheduler->tasks().size(), 1u);
    EXPECT_FALSE(page.model().showingAddTask);
    EXPECT_EQ(scheduler->tasks()[0].time, local(Berlin, 2025, 3, 4, 2, 30));
}

}  // namespace
}  // namespace kelvara::app

namespace kelvara::app {
namespace {

// Sends a press and then a release to the widget's centre directly, bypassing the window system;
// the release carries no held buttons.
void click(QWidget& w) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
}

// Returns the first label with exactly this text that is visible relative to root, or null.
QWidget* widgetShowing(QWidget& root, const QString& text) {
    for (auto* label : root.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(&root)) return label;
    }
    return nullptr;
}

// The steps a user takes for "每天 02:30 设置充电限制 70%", by clicks.
TEST_F(AutomationViewTest, ADailyLimitTaskIsCreatedByClicks) {
    AutomationView page(*scheduler, settings);
    page.resize(720, 560);
    page.show();
    settle();
    QPushButton* create = nullptr;
    for (auto* b : page.findChildren<QPushButton*>()) {
        if (b->text() == "新建任务") create = b;
    }
    ASSERT_TRUE(create);
    create->click();
    settle();
    auto* editor = page.editor();
    ASSERT_TRUE(editor);
    // Shown so the fields and choice rows below are laid out and visible to widgetShowing.
    editor->show();
    settle();
    editor->findChild<QLineEdit*>()->setText("每天 02:30 设置充电限制 70%");
    editor->findChild<QTimeEdit*>()->setTime(QTime(2, 30));
    editor->findChild<QSlider*>()->setValue(14);  // 14 × 5 = 70
    auto* daily = widgetShowing(*editor, "每天");
    ASSERT_TRUE(daily);
    // The label's parent, the choice row, receives the click.
    click(*daily->parentWidget());
    settle();
    EXPECT_EQ(editor->model().repeatType, TaskRepeatType::daily);
    QPushButton* save = nullptr;
    for (auto* b : editor->findChildren<QPushButton*>()) {
        if (b->text() == "创建") save = b;
    }
    ASSERT_TRUE(save);
    save->click();
    settle();
    ASSERT_EQ(scheduler->tasks().size(), 1u);
    const auto& task = scheduler->tasks()[0];
    EXPECT_EQ(task.name, "每天 02:30 设置充电限制 70%");
    EXPECT_EQ(task.actionValue, 70);
    EXPECT_EQ(task.repeatType, TaskRepeatType::daily);
    // The stored date stays 03-04 for the daily task, while the card below shows the next run,
    // 03-05 02:30.
    EXPECT_EQ(task.time, local(Berlin, 2025, 3, 4, 2, 30));
    // A successful save closes the sheet, so the page no longer holds an editor.
    EXPECT_FALSE(page.editor());
    EXPECT_TRUE(widgetShowing(page, "下次执行：03月05日 02:30"));
}

// The name field takes no more than a name's bound, also from an older,
// longer name; on a full list the sheet stays open and says why, and so
// does the page for a template.
TEST_F(AutomationViewTest, AFullListIsExplainedInTheEditorAndOnThePage) {
    const QString full = "任务已达上限（100 个），请先删除不需要的任务";
    const auto limit = TaskScheduler::kMaxTaskNameLength;
    AutomationView page(*scheduler, settings);
    page.resize(720, 560);
    page.show();
    ScheduledTask older;
    older.name = std::string(limit + 5, 'a');
    // A name longer than the bound is cut to kMaxTaskNameLength when the sheet opens.
    page.model().editTask(older);
    page.openEditor();
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->model().taskName, std::string(limit, 'a'));
    page.editor()->reject();
    settle();

    // Each default task must be accepted until the list holds kMaxTasks.
    for (std::size_t i = 0; i < TaskScheduler::kMaxTasks; ++i) {
        ScheduledTask t;
        t.createdAt = main.wallNow();
        ASSERT_FALSE(scheduler->addTask(t));
    }
    settle();
    page.model().newTask();
    page.openEditor();
    auto* editor = page.editor();
    ASSERT_TRUE(editor);
    editor->show();
    // Text typed past the bound is cut to it before it reaches the model.
    editor->findChild<QLineEdit*>()->setText(QString(int(limit) + 10, 'b'));
    EXPECT_EQ(editor->model().taskName, std::string(limit, 'b'));
    QPushButton* create = nullptr;
    for (auto* b : editor->findChildren<QPushButton*>()) {
        if (b->text() == "创建") create = b;
    }
    ASSERT_TRUE(create);
    create->click();
    settle();
    // The same editor is still open and shows the full-list reason; no task was added.
    ASSERT_EQ(page.editor(), editor) << "still open";
    EXPECT_TRUE(widgetShowing(*editor, full));
    EXPECT_EQ(scheduler->tasks().size(), TaskScheduler::kMaxTasks);
    save(*editor, "editor-list-full", false);
    editor->reject();
    settle();

    // The page shows no full-list message until a template is actually tried.
    EXPECT_FALSE(widgetShowing(page, full));
    QPushButton* templates = nullptr;
    for (auto* b : page.findChildren<QPushButton*>()) {
        if (b->text() == "模板") templates = b;
    }
    ASSERT_TRUE(templates && templates->menu());
    // Triggers the first preset in the template menu, as a user's pick would.
    templates->menu()->actions().at(0)->trigger();
    settle();
    EXPECT_TRUE(widgetShowing(page, full));
    EXPECT_EQ(scheduler->tasks().size(), TaskScheduler::kMaxTasks);
    save(page, "list-full", false);
}

// Scrolled down by the wheel to the repeat choices, the editor stays where
// it is when one is clicked: the choice just made stays in view, chosen.
// So does an action whose choice shows or hides the value slider.
TEST_F(AutomationViewTest, AChoiceKeepsTheEditorWhereItWasScrolled) {
    // wheelOver below goes through the same wheel handling as in the application.
    ui::WheelNeedsFocus::install();  // as the application's window does
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        AutomationView page(*scheduler, settings);
        page.setPalette(paletteFor(dark));
        page.resize(720, 560);
        page.show();
        page.model().newTask();
        page.openEditor();
        TaskEditorView* editor = page.editor();
        ASSERT_TRUE(editor);
        settle();
        // Looked up each time: the editor may have built its content anew.
        const auto scroll = [editor] {
            for (auto* area : editor->findChildren<QScrollArea*>()) {
                if (area->isVisible()) return area;
            }
            return static_cast<QScrollArea*>(nullptr);
        };
        ASSERT_TRUE(scroll());
        // True when the widget's whole rectangle, mapped into viewport coordinates, lies inside
        // the viewport.
        const auto inView = [&](const QWidget& w) {
            QWidget* viewport = scroll()->viewport();
            return viewport->rect().contains(QRect(w.mapTo(viewport, QPoint(0, 0)), w.size()));
        };
        QWidget* label = widgetShowing(*editor, "每天");
        ASSERT_TRUE(label);
        QWidget* daily = label->parentWidget();
        // Up to 20 downward notches of -120 each, stopping as soon as the daily row is fully in
        // view.
        for (int notch = 0; notch < 20 && !inView(*daily); ++notch) test_support::wheelOver(*scroll()->viewport(), -120);
        ASSERT_TRUE(inView(*daily));
        const int scrolled = scroll()->verticalScrollBar()->value();
        // A positive value shows the row began below the view, so a jump back to the top would
        // show up.
        ASSERT_GT(scrolled, 0);

        test_support::clickOn(*daily);
        settle();
        EXPECT_EQ(editor->model().repeatType, TaskRepeatType::daily);
        ASSERT_TRUE(scroll());
        EXPECT_EQ(scroll()->verticalScrollBar()->value(), scrolled);
        // The row is looked up again, since its label may be a new widget after the content was
        // rebuilt.
        QWidget* chosen = widgetShowing(*editor, "每天");
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(inView(*chosen->parentWidget()));
        save(*editor, "editor-repeat-chosen", dark);

        // An action shows its own value, or none, where it was chosen.
        struct Action {
            const char* name;
            const char* caption;  // nullptr: the action takes no value
            const char* value;
        };
        // Discharge shows the slider with its caption and the 50% default; the low-power action
        // shows no slider.
        for (const Action& a : {Action{"放电至", "放电目标", "50%"}, Action{"启用低电量模式", nullptr, nullptr}}) {
            QWidget* name = widgetShowing(*editor, a.name);
            ASSERT_TRUE(name) << a.name;
            QWidget* row = name->parentWidget();
            ASSERT_TRUE(inView(*row)) << a.name;
            test_support::clickOn(*row);
            settle();
            EXPECT_TRUE(inView(*row)) << a.name;
            // The slider is visible only for an action that takes a value.
            EXPECT_EQ(editor->findChild<QSlider*>()->isVisible(), a.caption != nullptr) << a.name;
            if (a.caption) {
                EXPECT_TRUE(widgetShowing(*editor, a.caption)) << a.name;
                EXPECT_TRUE(widgetShowing(*editor, a.value)) << a.name;
            }
        }
        editor->reject();
        settle();
    }
}

}  // namespace
}  // namespace kelvara::app
