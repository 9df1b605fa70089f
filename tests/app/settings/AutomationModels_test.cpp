/*
 * Tests the models behind the automation settings page against a real TaskScheduler: the page
 * model, the task editor model, and the task card and history row models. The fixture fixes a
 * manual clock at Tuesday 2025-03-04 10:15 in Berlin and builds the scheduler with in-memory
 * defaults and no charge service. Each test drives a model through its methods, then reads the
 * scheduler's tasks and history back. The time cases use Berlin's spring-forward night of
 * 2025-03-30, when the clock jumps from 02:00 to 03:00.
 */
#include <gtest/gtest.h>

#include "app/automation/AutomationTestTimes.h"
#include "app/settings/AutomationPageModel.h"
#include "app/settings/HistoryRowModel.h"
#include "app/settings/TaskCardModel.h"
#include "app/settings/TaskEditorModel.h"
#include "base/ManualExecutor.h"
#include "support/MemoryDefaults.h"

namespace kelvara::app {
namespace {

using testing::local;
using testing::zone;

// Both the clock and the scheduler's zone use this name, so every expected time built with
// local(B, ...) is in the same zone as the scheduler's own date math.
constexpr const char* B = "Europe/Berlin";

// Every test gets a fresh executor, store, settings and scheduler, so no task or history leaks
// from one test into the next.
struct AutomationModels : ::testing::Test {
    ManualExecutor main;
    std::shared_ptr<test_support::MemoryDefaults> defaults = std::make_shared<test_support::MemoryDefaults>();
    SettingsManager settings{defaults, nullptr, nullptr};
    // Held by pointer because it can only be built in the constructor, once the clock is set and
    // the dependencies are filled in.
    std::unique_ptr<TaskScheduler> scheduler;
    // Counts calls of the editor's dismiss callback; a save that goes through closes the sheet
    // exactly once, and a refused save leaves this unchanged.
    int dismissed = 0;

    AutomationModels() {
        main.manualClock().setWall(local(B, 2025, 3, 4, 10, 15));  // a Tuesday
        TaskSchedulerDependencies deps;
        // With no charge service, no task can actually carry out its action.
        deps.chargeService = []() -> ChargeService* { return nullptr; };
        deps.defaults = defaults;
        // The scheduler gets the same Berlin zone that local() and zone() use, so its "next
        // occurrence" arithmetic agrees with the expectations.
        deps.timeZone = []() -> const date::time_zone& { return zone(B); };
        scheduler = std::make_unique<TaskScheduler>(main, std::move(deps));
    }
    // Only the repeat, time and creation time are set; name, action, value and enabled keep
    // ScheduledTask's defaults.
    ScheduledTask task(TaskRepeatType repeat, WallTime time) {
        ScheduledTask t;
        t.repeatType = repeat;
        t.time = time;
        t.createdAt = main.wallNow();
        return t;
    }
};

TEST_F(AutomationModels, PageTabsCommandsAndConfirmations) {
    AutomationPageModel page(*scheduler, settings);
    EXPECT_EQ(allCases<AutomationTab>(), (std::vector<AutomationTab>{AutomationTab::tasks, AutomationTab::history}));
    EXPECT_EQ(rawText(AutomationTab::history), "执行历史");
    EXPECT_TRUE(page.showsCommandGroup());
    EXPECT_FALSE(page.isDeleteAllEnabled());
    EXPECT_TRUE(page.showsEmptyTasks());

    // The same preset chosen twice adds two tasks with distinct ids; choosing a template does not
    // check for duplicates.
    page.chooseTemplate(TaskTemplate::presets()[1]);
    page.chooseTemplate(TaskTemplate::presets()[1]);
    ASSERT_EQ(scheduler->tasks().size(), 2u);
    EXPECT_NE(scheduler->tasks()[0].id, scheduler->tasks()[1].id);
    // This preset runs at 07:00 on Mondays: counted from Tuesday 03-04, the next Monday is 03-10.
    EXPECT_EQ(scheduler->tasks()[0].time, local(B, 2025, 3, 10, 7, 0)) << "next Monday 07:00";
    EXPECT_TRUE(page.isDeleteAllEnabled());

    scheduler->runTaskNow(scheduler->tasks()[0]);  // no engine: nothing recorded
    // A request only raises the confirmation flag; cancelDialogs drops it, and only the second
    // request followed by confirmDeleteAll deletes.
    page.requestDeleteAll();
    EXPECT_TRUE(page.showClearAllConfirmation);
    page.cancelDialogs();
    EXPECT_EQ(scheduler->tasks().size(), 2u) << "cancel changes nothing";
    page.requestDeleteAll();
    page.confirmDeleteAll();
    EXPECT_TRUE(scheduler->tasks().empty());
    EXPECT_FALSE(page.showClearAllConfirmation);

    // The tab is set directly on the field; on the history tab the task command group is hidden.
    page.selectedTab = AutomationTab::history;
    EXPECT_FALSE(page.showsCommandGroup());
}

TEST_F(AutomationModels, ClearingHistoryAsksFirstAndLeavesTheTasks) {
    AutomationPageModel page(*scheduler, settings);
    scheduler->addTask(task(TaskRepeatType::daily, main.wallNow()));
    // A single made-up record assigned straight to the scheduler's history, so the page has
    // something to clear.
    auto records = std::vector<TaskExecutionRecord>{{Uuid::random(), Uuid::random(), "n", TaskActionType::topUp,
                                                     main.wallNow(), main.wallNow(), true, "m", false}};
    scheduler->executionHistory = records;
    // Cancelling keeps the history; confirming empties it and leaves the one task in place.
    page.requestClearHistory();
    page.cancelDialogs();
    EXPECT_FALSE(page.showsEmptyHistory());
    page.requestClearHistory();
    page.confirmClearHistory();
    EXPECT_TRUE(page.showsEmptyHistory());
    EXPECT_EQ(scheduler->tasks().size(), 1u);
}

TEST_F(AutomationModels, TheSheetOpensForANewTaskOrTheCardsTask) {
    AutomationPageModel page(*scheduler, settings);
    auto t = task(TaskRepeatType::daily, main.wallNow());
    // Editing puts the card's task into the sheet; newTask then clears it, and only dismissEditor
    // hides the sheet.
    page.editTask(t);
    EXPECT_TRUE(page.showingAddTask);
    EXPECT_EQ(page.editingTask->id, t.id);
    page.newTask();
    EXPECT_FALSE(page.editingTask);
    page.dismissEditor();
    EXPECT_FALSE(page.showingAddTask);
}

TEST_F(AutomationModels, EditorDefaultsActionsAndSlider) {
    // Passing nullopt opens the editor for a new task, which drives the "new" titles and the
    // defaults checked below.
    TaskEditorModel editor(*scheduler, std::nullopt, [this] { ++dismissed; });
    EXPECT_EQ(editor.title(), "新建任务");
    EXPECT_EQ(editor.saveTitle(), "创建");
    EXPECT_EQ(editor.taskName, "");
    EXPECT_EQ(editor.actionType, TaskActionType::setChargeLimit);
    EXPECT_EQ(editor.valueText(), "80%");
    EXPECT_EQ(editor.repeatType, TaskRepeatType::none);
    EXPECT_TRUE(editor.isEnabled);
    // A new task's time starts at the clock's current 10:15.
    EXPECT_EQ(editor.timeText(), "10:15");

    // The slider lands on a value stop: position 63 becomes 65.
    editor.setSliderPosition(63);
    EXPECT_EQ(editor.actionValue, 65);
    // Switching actions resets the value to that action's default: 80 for a charge limit, 50 for
    // discharge. The 50 survives the switch to topUp, which shows no value.
    editor.selectAction(TaskActionType::topUp);
    EXPECT_FALSE(editor.showsValue());
    editor.selectAction(TaskActionType::setChargeLimit);
    EXPECT_EQ(editor.actionValue, 80);
    editor.selectAction(TaskActionType::dischargeTo);
    EXPECT_EQ(editor.actionValue, 50);
    EXPECT_EQ(editor.valueCaption(), "放电目标");
    editor.selectAction(TaskActionType::topUp);
    // With repeat none, 02:30 is behind the clock's 10:15, so the task is dated the next day,
    // 03-05.
    editor.setTimeOfDay(2, 30);
    editor.save();
    ASSERT_EQ(scheduler->tasks().size(), 1u);
    EXPECT_EQ(scheduler->tasks()[0].actionValue, 50) << "kept for an action that takes none";
    EXPECT_EQ(scheduler->tasks()[0].time, local(B, 2025, 3, 5, 2, 30)) << "02:30 has passed today";
    EXPECT_EQ(dismissed, 1);

    // 17 stops from 20 to 100; with even spacing that is a step of 5.
    const auto stops = TaskEditorModel::sliderValues();
    ASSERT_EQ(stops.size(), 17u);
    EXPECT_EQ(stops.front(), 20);
    EXPECT_EQ(stops.back(), 100);
}

// The editor shows only a time: a one-shot task runs at its next occurrence,
// today while the time is ahead, else tomorrow; the card shows that date.
TEST_F(AutomationModels, AOneShotTaskForAPastTimeIsDatedTomorrow) {
    // The list is copied before the loop, because deleteTask changes the scheduler's list while
    // the loop walks the copy.
    const auto clear = [this] {
        const auto tasks = scheduler->tasks();
        for (const auto& t : tasks) scheduler->deleteTask(t);
    };
    struct Case {
        const char* name;
        TaskRepeatType repeat;
        std::optional<WallTime> edited;  // the stored time of an edited task
        int hour, minute;
        WallTime expected;
    };
    // "this very minute" shows that a time equal to now counts as passed. The repeating case keeps
    // today's 09:00 although it has passed.
    const Case cases[] = {
        {"ahead today", TaskRepeatType::none, std::nullopt, 11, 0, local(B, 2025, 3, 4, 11, 0)},
        {"passed today", TaskRepeatType::none, std::nullopt, 9, 0, local(B, 2025, 3, 5, 9, 0)},
        {"this very minute", TaskRepeatType::none, std::nullopt, 10, 15, local(B, 2025, 3, 5, 10, 15)},
        {"edited, dated long ago", TaskRepeatType::none, local(B, 2025, 2, 1, 8, 0), 8, 0, local(B, 2025, 3, 5, 8, 0)},
        {"edited, still ahead on its own day", TaskRepeatType::none, local(B, 2025, 3, 6, 8, 0), 8, 0,
         local(B, 2025, 3, 6, 8, 0)},
        {"a repeating task keeps its day", TaskRepeatType::daily, std::nullopt, 9, 0, local(B, 2025, 3, 4, 9, 0)},
    };
    // Each case starts from an empty list, so tasks()[0] is that case's task alone.
    for (const auto& c : cases) {
        clear();
        std::optional<ScheduledTask> editing;
        if (c.edited) {
            editing = task(c.repeat, *c.edited);
            // The edited task is stored first, so saving replaces it and the count stays 1.
            scheduler->addTask(*editing);
        }
        TaskEditorModel editor(*scheduler, editing, [] {});
        // The repeat is set on the field before the time, so the date computed in save sees the
        // case's repeat.
        editor.repeatType = c.repeat;
        editor.setTimeOfDay(c.hour, c.minute);
        editor.save();
        ASSERT_EQ(scheduler->tasks().size(), 1u) << c.name;
        EXPECT_EQ(scheduler->tasks()[0].time, c.expected) << c.name;
    }

    // The card of a task dated tomorrow shows tomorrow's date.
    clear();
    TaskEditorModel editor(*scheduler, std::nullopt, [] {});
    editor.setTimeOfDay(9, 0);
    editor.save();
    // The card is built at 03-04 10:15 and shows the stored date 03-05, not today.
    const auto card = TaskCardModel::make(scheduler->tasks().at(0), main.wallNow(), zone(B));
    EXPECT_EQ(card.nextRunText, "下次执行：03月05日 09:00");

    // Where tomorrow's clock skips the hour, the first instant after the jump.
    main.manualClock().setWall(local(B, 2025, 3, 29, 3, 0));
    clear();
    TaskEditorModel skipped(*scheduler, std::nullopt, [] {});
    skipped.setTimeOfDay(2, 30);
    skipped.save();
    EXPECT_EQ(scheduler->tasks().at(0).time, local(B, 2025, 3, 30, 3, 0));
}

// On the day the clock springs forward over 02:30, a task asked for 02:30
// keeps that time of day; only the one occurrence the clock skips moves.
TEST_F(AutomationModels, ATimeTheClockSkipsTodayIsKept) {
    struct Case {
        const char* name;
        TaskRepeatType repeat;
        int nowHour;
        WallTime expected;
    };
    // The clock is set to 03-30, the jump day. A repeating task stores an earlier real 02:30 (for
    // daily the day before, for weekly a week before), so 02:30 stays its time of day. A one-shot
    // task at 01:00 moves to 03:00, and at 10:00 it goes to 03-31 02:30.
    const Case cases[] = {
        {"daily", TaskRepeatType::daily, 1, local(B, 2025, 3, 29, 2, 30)},
        {"weekly", TaskRepeatType::weekly, 1, local(B, 2025, 3, 23, 2, 30)},
        {"one-shot before the jump", TaskRepeatType::none, 1, local(B, 2025, 3, 30, 3, 0)},
        {"one-shot after the jump", TaskRepeatType::none, 10, local(B, 2025, 3, 31, 2, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.manualClock().setWall(local(B, 2025, 3, 30, c.nowHour, 0));
        const auto earlier = scheduler->tasks();
        for (const auto& t : earlier) scheduler->deleteTask(t);
        TaskEditorModel editor(*scheduler, std::nullopt, [] {});
        editor.repeatType = c.repeat;
        editor.setTimeOfDay(2, 30);
        // The editor still shows the requested 02:30, even though today's clock has no such
        // minute.
        EXPECT_EQ(editor.timeText(), "02:30");
        editor.save();
        ASSERT_EQ(scheduler->tasks().size(), 1u);
        EXPECT_EQ(scheduler->tasks()[0].time, c.expected);
    }
}

TEST_F(AutomationModels, SavingAnEditKeepsIdentityCreationAndLastRun) {
    // The task carries its own creation and last-run times, so the test can check that saving an
    // edit keeps them rather than resetting them.
    auto t = task(TaskRepeatType::daily, local(B, 2025, 3, 1, 9, 0));
    t.createdAt = local(B, 2025, 2, 1, 0, 0);
    t.lastExecuted = local(B, 2025, 3, 4, 9, 0);
    scheduler->addTask(t);
    // Passing the stored task makes this an edit, which changes the titles and makes save replace
    // the task instead of adding one.
    TaskEditorModel editor(*scheduler, t, [this] { ++dismissed; });
    EXPECT_EQ(editor.title(), "编辑任务");
    EXPECT_EQ(editor.saveTitle(), "保存");
    editor.taskName = "早上";
    editor.save();
    const auto& saved = scheduler->tasks().at(0);
    EXPECT_EQ(saved.id, t.id);
    EXPECT_EQ(saved.createdAt, t.createdAt);
    EXPECT_EQ(saved.lastExecuted, t.lastExecuted);
    EXPECT_EQ(saved.name, "早上");
}

// A refused save keeps the sheet open with the scheduler's reason, and a
// template on a full list says why it was not added while the list stays full.
TEST_F(AutomationModels, RefusedTasksKeepTheSheetOpenAndTellWhy) {
    // The refusal a full list gives, compared word for word in the editor and on the page.
    const std::string full = "任务已达上限（100 个），请先删除不需要的任务";
    TaskEditorModel editor(*scheduler, std::nullopt, [this] { ++dismissed; });
    // One character over kMaxTaskNameLength (ASCII, so bytes equal characters) is refused: no
    // task, no dismiss, and the length message is set.
    editor.taskName = std::string(TaskScheduler::kMaxTaskNameLength + 1, 'a');
    editor.save();
    EXPECT_EQ(editor.refusal, "任务名称最多 50 个字");
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(scheduler->tasks().empty());
    // At exactly the limit the name is accepted, the sheet is dismissed and the refusal clears.
    editor.taskName.pop_back();
    editor.save();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(editor.refusal);

    // Fills from the current count of 1 up to kMaxTasks; addTask returns nothing falsy while there
    // is room.
    for (std::size_t i = scheduler->tasks().size(); i < TaskScheduler::kMaxTasks; ++i) {
        ASSERT_FALSE(scheduler->addTask(task(TaskRepeatType::daily, main.wallNow())));
    }
    TaskEditorModel another(*scheduler, std::nullopt, [this] { ++dismissed; });
    another.save();
    EXPECT_EQ(another.refusal, full);
    EXPECT_EQ(dismissed, 1);
    // Editing an existing task on a full list is still accepted, because it adds no entry.
    TaskEditorModel edit(*scheduler, scheduler->tasks().at(1), [this] { ++dismissed; });
    edit.taskName = "早上";
    edit.save();
    EXPECT_EQ(dismissed, 2) << "a full list still takes an edit";
    EXPECT_EQ(scheduler->tasks().at(1).name, "早上");

    AutomationPageModel page(*scheduler, settings);
    page.chooseTemplate(TaskTemplate::presets()[0]);
    // A template chosen on a full list adds nothing and leaves its reason in templateRefusal.
    EXPECT_EQ(page.templateRefusal(), full);
    EXPECT_EQ(scheduler->tasks().size(), TaskScheduler::kMaxTasks);
    scheduler->deleteTask(scheduler->tasks().at(0));
    // Deleting one task clears the refusal without another choice, so the refusal follows the
    // list's fullness.
    EXPECT_FALSE(page.templateRefusal()) << "no longer full";
    page.chooseTemplate(TaskTemplate::presets()[0]);
    EXPECT_EQ(scheduler->tasks().size(), TaskScheduler::kMaxTasks);
    // The template's add fills the list again, yet the refusal stays clear, because that add
    // succeeded.
    EXPECT_FALSE(page.templateRefusal());
}

TEST_F(AutomationModels, CardAndHistoryRowTexts) {
    auto oneShot = task(TaskRepeatType::none, local(B, 2025, 3, 5, 9, 0));
    oneShot.actionType = TaskActionType::dischargeTo;
    auto card = TaskCardModel::make(oneShot, main.wallNow(), zone(B));
    EXPECT_EQ(card.title, "放电至");
    EXPECT_EQ(card.timeText, "09:00");
    EXPECT_EQ(card.repeatText, "不重复");
    EXPECT_EQ(card.nextRunText, "下次执行：03月05日 09:00") << "its own date, not today";
    EXPECT_EQ(card.symbolTone, Tone(Tint::accent));

    // A disabled task has no next run, and its symbol, title and badge take secondary and gray
    // tones.
    oneShot.isEnabled = false;
    card = TaskCardModel::make(oneShot, main.wallNow(), zone(B));
    EXPECT_FALSE(card.nextRunText);
    EXPECT_EQ(card.symbolTone, Tone(Tint::secondary));
    EXPECT_EQ(card.badgeTone, Tone(Tint::gray, 0.1));
    EXPECT_EQ(card.titleTone, Tone(Tint::secondary));

    // The row's time comes from the second time field (03-05 09:07), not the first (now), and is
    // formatted as MM-dd HH:mm.
    TaskExecutionRecord record{Uuid::random(), Uuid::random(), "夜间", TaskActionType::topUp, main.wallNow(),
                               local(B, 2025, 3, 5, 9, 7), false, "未连接到 Helper", false};
    auto row = HistoryRowModel::make(record, zone(B));
    EXPECT_EQ(row.timeText, "03-05 09:07");
    EXPECT_EQ(row.symbol, "battery.100.bolt");
    EXPECT_EQ(row.resultTone, Tone(Tint::red));
    EXPECT_EQ(row.resultText, "失败");
    record.success = true;
    // Only the success flag changes, and the result tone turns from red to green.
    EXPECT_EQ(HistoryRowModel::make(record, zone(B)).resultTone, Tone(Tint::green));
}

}  // namespace
}  // namespace kelvara::app
