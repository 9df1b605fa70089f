/*
 * Drives TaskScheduler through the SchedulerTest fixture. launch or makeScheduler builds the
 * scheduler over the stored lists, advance moves virtual time so its periodic checks run, and
 * setWall jumps the wall clock; history() lists records newest first. The tests pin when a due
 * occurrence runs on time, is caught up or is skipped, and how manual runs stamp tasks. They also
 * cover pruning and size bounds, name and message limits, and matching of duplicate ids. Further
 * tests show runs waiting for charge control and for wake, and runs surviving clock moves, clock
 * changes, refused notices and unreadable storage.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/automation/TaskSchedulerFixture.h"
#include "app/model/SettingsTestSupport.h"

namespace kelvara::app::testing {
namespace {

using A = TaskActionType;
using R = TaskRepeatType;

// Launched 20 s before 09:00, the first check comes within 2 s and finds nothing due; the next 30
// s cross 09:00 and run the task on time.
TEST_F(SchedulerTest, ADailyTaskRunsOnceOnTimeAtTheFirstCheckAfterItsTime) {
    launch(berlin(2025, 3, 5, 8, 59, 40));
    scheduler->addTask(task(A::setChargeLimit, R::daily, berlin(2025, 1, 1, 9, 0), 90));
    advance(2);  // first check, before 09:00
    EXPECT_TRUE(history().empty());
    advance(30);
    ASSERT_EQ(history().size(), 1u);
    const auto& r = history()[0];
    EXPECT_FALSE(r.catchUp);
    EXPECT_TRUE(r.success);
    // With no name set, the record's taskName and the notice title are the action's fixed text,
    // and the record message and the notice body are the same text.
    EXPECT_EQ(r.message, "已设置充电限制为 90%");
    EXPECT_EQ(r.taskName, "设置充电限制");
    EXPECT_EQ(r.scheduledTime, berlin(2025, 3, 5, 9, 0));
    EXPECT_EQ(engine->chargeLimit(), 90);
    // The run's stamp is saved with the list.
    EXPECT_EQ(storedTasks().at(0).lastExecuted, r.executedTime);
    ASSERT_EQ(notificationCenter->posted().size(), 1u);
    const auto notice = notificationCenter->posted()[0];
    EXPECT_EQ(notice.content.title, "设置充电限制");
    EXPECT_EQ(notice.content.body, "已设置充电限制为 90%");
    EXPECT_TRUE(notice.content.defaultSound);
    EXPECT_TRUE(Uuid::parse(notice.identifier));
    // Five more minutes of checks do not run it again, because the stamp covers today's 09:00.
    advance(300);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(SchedulerTest, OnTimeUnderAMinuteThenCaughtUpForAWeek) {
    const WallTime at = berlin(2025, 3, 5, 12, 0);
    launch(at);
    struct Case {
        int age;
        bool runs;
        bool catchUp;
    };
    // The age is the number of seconds from 12:00 to the first check. Under 60 runs on time, from
    // 60 up to 604800 (a week) runs as a catch-up, and 604801 is past the window and does not run.
    const Case cases[] = {{59, true, false}, {60, true, true}, {604800, true, true}, {604801, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // A one-shot for 12:00, its first check c.age seconds later.
        scheduler.reset();
        taskDefaults->values.clear();
        // Two seconds early, so that advance(2) puts the first check at exactly at + age.
        setWall(at + std::chrono::seconds(c.age) - std::chrono::seconds(2));
        auto t = task(A::topUp, R::none, at);
        // Created at its occurrence, so the creation cutoff does not block it.
        t.createdAt = at;
        storeRaw(TaskScheduler::userDefaultsKey, *ScheduledTaskCodec::encodeTasks({t}));
        const auto notices = notificationCenter->posted().size();
        makeScheduler();
        advance(2);
        ASSERT_EQ(history().size(), c.runs ? 1u : 0u);
        // A run disables the one-shot; one missed beyond the window stays enabled.
        EXPECT_EQ(scheduler->tasks()[0].isEnabled, !c.runs) << "a run disables a one-shot";
        if (!c.runs) continue;
        EXPECT_EQ(history()[0].catchUp, c.catchUp);
        // Only the record carries the catch-up prefix; the notice body has none.
        EXPECT_EQ(history()[0].message, c.catchUp ? "补做：已设置充电至 100%" : "已设置充电至 100%");
        EXPECT_EQ(history()[0].scheduledTime, at);
        ASSERT_EQ(notificationCenter->posted().size(), notices + 1);
        EXPECT_EQ(notificationCenter->posted().back().content.body, "已设置充电至 100%") << "no prefix";
    }
}

TEST_F(SchedulerTest, WithCatchUpOffAMissedRunIsNeitherRunNorRecorded) {
    // With catch-up off, the 09:00 occurrence found at 11:00 is skipped without a record, and the
    // next day's 09:00 runs on time.
    settings->autoCatchUpMissedTasks = false;
    launch(berlin(2025, 3, 5, 11, 0));
    scheduler->addTask(task(A::topUp, R::daily, berlin(2025, 1, 1, 9, 0)));
    advance(2);
    EXPECT_TRUE(history().empty());
    setWall(berlin(2025, 3, 6, 8, 59, 50));
    advance(30);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_FALSE(history()[0].catchUp);
}

TEST_F(SchedulerTest, AnOccurrenceBeforeTheTaskWasCreatedIsNotRun) {
    launch(berlin(2025, 3, 5, 10, 0));
    // Created at 10:00, an hour after today's 09:00, so only tomorrow's occurrence counts.
    auto t = task(A::topUp, R::daily, berlin(2025, 3, 5, 9, 0));
    t.createdAt = wall();
    scheduler->addTask(t);
    advance(2);
    EXPECT_TRUE(history().empty());
    setWall(berlin(2025, 3, 6, 9, 0, 5));
    advance(30);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(SchedulerTest, RunNowStampsAndDisablesAOneShotAndAStaleCopyLeavesTheListAlone) {
    launch(berlin(2025, 3, 5, 8, 30));
    auto oneShot = task(A::topUp, R::none, berlin(2025, 3, 6, 9, 0));
    auto daily = task(A::topUp, R::daily, berlin(2025, 1, 1, 9, 0));
    scheduler->addTask(oneShot);
    scheduler->addTask(daily);
    // A manual run disables the one-shot and stamps the daily task with the current wall time.
    scheduler->runTaskNow(oneShot);
    scheduler->runTaskNow(daily);
    EXPECT_FALSE(scheduler->tasks()[0].isEnabled);
    EXPECT_EQ(scheduler->tasks()[1].lastExecuted, wall());
    // history()[0] is the newest record; a manual run is not marked as a catch-up.
    EXPECT_FALSE(history()[0].catchUp);
    // The 09:00 run still comes: it is after the manual one.
    setWall(berlin(2025, 3, 5, 9, 0, 10));
    advance(30);
    // Two manual records plus the scheduled 09:00 run.
    EXPECT_EQ(history().size(), 3u);

    const auto before = taskDefaults->values;
    // A copy that is not in the list still runs, and is recorded and notified under its own name,
    // but neither the list nor its stored bytes change.
    auto stale = task(A::pauseCharging, R::none, wall());
    stale.name = "gone";
    scheduler->runTaskNow(stale);
    EXPECT_EQ(history()[0].taskName, "gone");
    EXPECT_EQ(notificationCenter->posted().back().content.title, "gone");
    EXPECT_EQ(scheduler->tasks().size(), 2u);
    EXPECT_EQ(taskDefaults->values.at(TaskScheduler::userDefaultsKey), before.at(TaskScheduler::userDefaultsKey));

    // With no charge service, a manual run records and posts nothing.
    engineGone = true;
    const auto records = history().size();
    const auto notices = notificationCenter->posted().size();
    scheduler->runTaskNow(daily);
    EXPECT_EQ(history().size(), records);
    EXPECT_EQ(notificationCenter->posted().size(), notices);
}

TEST_F(SchedulerTest, OldRecordsGoOnlyWhenANewOneIsAdded) {
    launch(berlin(2025, 3, 5, 12, 0));
    // seed stores the given number of recent records 40 minutes apart, newest first, then one 31
    // days old, and rebuilds the scheduler over them.
    const auto seed = [&](int recent) {
        std::vector<TaskExecutionRecord> seeded;
        for (int i = 0; i < recent; ++i) {
            seeded.push_back({Uuid::random(), Uuid::random(), "old", A::topUp, wall(),
                              wall() - std::chrono::minutes(40 * i), true, "m", false});
        }
        seeded.push_back({Uuid::random(), Uuid::random(), "stale", A::topUp, wall(),
                          wall() - std::chrono::hours(24 * 31), true, "m", false});
        storeRaw(TaskScheduler::historyKey, *ScheduledTaskCodec::encodeRecords(seeded));
        makeScheduler();
        return seeded;
    };
    // A list kept from before the bound is read whole.
    const auto seeded = seed(1000);
    // Loading does not prune: all 1001 records come back.
    EXPECT_EQ(history().size(), 1001u);
    advance(60);
    EXPECT_EQ(history().size(), 1001u) << "no run, no pruning";
    scheduler->runTaskNow(task(A::topUp, R::daily, wall()));
    // The new record goes first and the list is cut to kMaxHistoryRecords from the old end. What
    // remains is the new record plus seeded[0] to seeded[k-2], so the 31-day record and the oldest
    // recent ones go.
    ASSERT_EQ(history().size(), TaskScheduler::kMaxHistoryRecords);
    EXPECT_EQ(history().back().executedTime, seeded[TaskScheduler::kMaxHistoryRecords - 2].executedTime)
        << "the oldest go";

    // Within the bound, thirty days decide.
    seed(10);
    scheduler->runTaskNow(task(A::topUp, R::daily, wall()));
    // The new record plus ten recent ones; the 31-day record is dropped even though the count is
    // within the bound.
    ASSERT_EQ(history().size(), 11u);
    EXPECT_EQ(history().back().taskName, "old");
}

// Appends count copies of character, so a multi-byte character yields count characters and more
// bytes than that.
std::string repeated(const std::string& character, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += character;
    return out;
}

// The lists share the preferences file with every setting, and a file its
// reader refuses loses them all: at their bounds, with the longest names
// and messages in three-byte characters, the lists leave the other settings
// their room, and a restart reads back every task, record and setting.
TEST_F(SchedulerTest, TasksAndHistoryAtTheirBoundsSurviveARestartWithTheOtherSettings) {
    TempSimulationRoot root;
    constexpr const char* kDomain = "com.example.Kelvara";
    const auto file = platform::sim::PlistUserDefaults::fileForDomain(kDomain);
    // open makes a fresh PlistUserDefaults over the same file and makes it the store makeScheduler
    // uses; calling it again later reads the file back as a restart would.
    const auto open = [&] {
        listDefaults = std::make_shared<platform::sim::PlistUserDefaults>(kDomain, file);
        return listDefaults;
    };
    // A setting outside the lists, checked after the restart.
    open()->set("chargeLimit", platform::PropertyValue::integer(85));
    // Off the whole second: a time takes its most digits.
    setWall(berlin(2025, 3, 5, 12, 0) + std::chrono::microseconds(123457));
    const std::string longestName = repeated("鑫", TaskScheduler::kMaxTaskNameLength);
    std::vector<TaskExecutionRecord> seeded;
    // kMaxHistoryRecords records, each with the longest name and message in three-byte characters,
    // failed and marked as catch-up, 10 minutes apart and newest first.
    for (std::size_t i = 0; i < TaskScheduler::kMaxHistoryRecords; ++i) {
        seeded.push_back({Uuid::random(), Uuid::random(), longestName, A::disableLowPower, wall(),
                          wall() - std::chrono::minutes(10 * static_cast<int>(i)), false,
                          repeated("败", TaskScheduler::kMaxRecordMessageLength), true});
    }
    const auto text = *ScheduledTaskCodec::encodeRecords(seeded);
    listDefaults->set(TaskScheduler::historyKey,
                      platform::PropertyValue::data(platform::PropertyData(text.begin(), text.end())));
    start();
    makeScheduler();
    ASSERT_EQ(history().size(), TaskScheduler::kMaxHistoryRecords);

    auto full = task(A::disableLowPower, R::weekdays, wall(), 100);
    full.name = longestName;
    full.lastExecuted = wall();
    // addTask returns an empty optional when it takes a task, so each of the kMaxTasks adds must
    // give none; the add after them is refused as listFull.
    for (std::size_t i = 0; i < TaskScheduler::kMaxTasks; ++i) {
        full.id = Uuid::random();
        ASSERT_FALSE(scheduler->addTask(full)) << i;
    }
    full.id = Uuid::random();
    EXPECT_EQ(scheduler->addTask(full), TaskRefusal::listFull);
    EXPECT_EQ(scheduler->tasks().size(), TaskScheduler::kMaxTasks);

    auto ran = task(A::setChargeLimit, R::none, wall(), 90);
    ran.name = longestName;
    // With the history full, one run keeps the count at the bound: the new record leads and the
    // oldest seeded one goes.
    scheduler->runTaskNow(ran);
    ASSERT_EQ(history().size(), TaskScheduler::kMaxHistoryRecords);
    EXPECT_EQ(history()[0].taskId, ran.id);
    EXPECT_EQ(history().back().id, seeded[seeded.size() - 2].id) << "the oldest went";
    // The whole file, with every task and record at its largest, stays under 200 000 bytes.
    EXPECT_LT(std::filesystem::file_size(file), 200u * 1000) << "room for every other setting";

    // A time reads back within nanoseconds of itself (seconds in a double): the rest is compared.
    const auto lists = [&] {
        std::vector<std::string> out;
        for (const auto& t : scheduler->tasks()) out.push_back(t.id.text() + t.name);
        for (const auto& r : history()) out.push_back(r.id.text() + r.taskName + r.message);
        return out;
    };
    const auto before = lists();
    // The restart: the scheduler is destroyed, the file is reopened, and a new scheduler reads
    // both lists from it.
    scheduler.reset();
    open();
    makeScheduler();
    EXPECT_EQ(scheduler->tasks().size(), TaskScheduler::kMaxTasks);
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(listDefaults->object("chargeLimit"), platform::PropertyValue::integer(85));
}

TEST_F(SchedulerTest, ANameIsBoundInCharactersAndARecordClipsWhatOutgrowsIt) {
    launch(berlin(2025, 3, 5, 12, 0));
    const auto limit = TaskScheduler::kMaxTaskNameLength;
    struct Case {
        std::string name;
        bool taken;
    };
    // kMaxTaskNameLength characters are taken whatever their byte width; one more is refused as
    // nameTooLong, and the list keeps its size.
    const Case cases[] = {
        {repeated("鑫", limit), true},
        {repeated("😀", limit), true},  // four bytes each: characters count, not bytes
        {repeated("鑫", limit + 1), false},
        {repeated("a", limit + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = task(A::topUp, R::daily, wall());
        t.name = c.name;
        const auto before = scheduler->tasks().size();
        EXPECT_EQ(scheduler->addTask(t), c.taken ? std::nullopt : std::optional(TaskRefusal::nameTooLong));
        EXPECT_EQ(scheduler->tasks().size(), before + (c.taken ? 1 : 0));
    }
    // The first task, the longest one accepted, grown by one character.
    auto renamed = scheduler->tasks().at(0);
    renamed.name += "鑫";
    EXPECT_EQ(scheduler->updateTask(renamed), TaskRefusal::nameTooLong);
    EXPECT_EQ(storedTasks().at(0).name, repeated("鑫", limit)) << "the stored task unchanged";

    // A task kept from an older file keeps its longer name; its record, and
    // a reason as long as a tool's whole output, are clipped.
    auto older = task(A::pauseCharging, R::daily, wall());
    older.name = repeated("长", limit + 10);
    storeRaw(TaskScheduler::userDefaultsKey, *ScheduledTaskCodec::encodeTasks({older}));
    makeScheduler();
    ASSERT_EQ(scheduler->tasks().at(0).name, older.name);
    // With the helper gone and the connection dropped, control is unavailable, and the run fails
    // with the engine's lastError as its reason.
    link->present = false;
    xpc->disconnect();
    main.runUntilIdle();
    ASSERT_FALSE(engine->isControlAvailable());
    const std::string output = repeated("错", 5000);
    engine->lastError = output;
    scheduler->runTaskNow(scheduler->tasks().at(0));
    ASSERT_EQ(history().size(), 1u);
    // Clipped to the limit in characters: limit-1 of them and an ellipsis; the message is clipped
    // the same way at kMaxRecordMessageLength.
    EXPECT_EQ(history()[0].taskName, repeated("长", limit - 1) + "…");
    EXPECT_EQ(history()[0].message, repeated("错", TaskScheduler::kMaxRecordMessageLength - 1) + "…");
    EXPECT_EQ(notificationCenter->posted().back().content.body, output) << "the notice shows it whole";
}

TEST_F(SchedulerTest, DuplicateIdsChangeTheFirstAndDeleteRemovesAll) {
    launch(berlin(2025, 3, 5, 12, 0));
    // a and b share an id.
    auto a = task(A::topUp, R::daily, wall());
    auto b = a;
    b.name = "second";
    scheduler->addTask(a);
    scheduler->addTask(b);
    // toggleTask matches by id and changes only the first match, which is a, not the b passed in.
    scheduler->toggleTask(b);
    EXPECT_FALSE(scheduler->tasks()[0].isEnabled);
    EXPECT_TRUE(scheduler->tasks()[1].isEnabled);
    auto renamed = a;
    renamed.name = "renamed";
    scheduler->updateTask(renamed);
    EXPECT_EQ(scheduler->tasks()[0].name, "renamed");
    EXPECT_EQ(scheduler->tasks()[1].name, "second");

    // Removes the stored list, so the next calls show whether they save.
    taskDefaults->values.erase(TaskScheduler::userDefaultsKey);
    auto unknown = a;
    unknown.id = Uuid::random();
    // An update whose id matches no task leaves the list as it is and saves nothing.
    scheduler->updateTask(unknown);
    EXPECT_FALSE(taskDefaults->object(TaskScheduler::userDefaultsKey)) << "nothing saved";
    // A delete that matches nothing still saves the unchanged list.
    scheduler->deleteTask(unknown);
    EXPECT_EQ(storedTasks().size(), 2u) << "the unchanged list saved";
    // Deleting a removes both tasks that carry its id.
    scheduler->deleteTask(a);
    EXPECT_TRUE(scheduler->tasks().empty());
}

TEST_F(SchedulerTest, RefusedRunsRecordTheEnginesReasonAndStillStamp) {
    launch(berlin(2025, 3, 5, 12, 0));
    // A limit of 50 is raised to 80, and the run still succeeds with a message naming the
    // adjustment.
    scheduler->runTaskNow(task(A::setChargeLimit, R::none, wall(), 50));
    ASSERT_EQ(history().size(), 1u);
    EXPECT_TRUE(history()[0].success);
    EXPECT_EQ(history()[0].message,
              "已设置充电限制为 80%（低于 80% 的充电限制需在「充电设置」中开启「允许低于 80%」后使用，已自动调整为 80%）");

    publish(70, false);  // the adapter out: calibration cannot start
    scheduler->runTaskNow(task(A::startCalibration, R::daily, wall()));
    // Calibration is refused, so the record fails with the engine's reason, and the notice shows
    // the same text.
    EXPECT_FALSE(history()[0].success);
    EXPECT_EQ(history()[0].message, "请连接电源后再开始校准");
    EXPECT_EQ(notificationCenter->posted().back().content.body, "请连接电源后再开始校准");

    publish(70, true);
    // With auto-discharge off, a discharge to 30 is likewise raised to 80.
    engine->setAutoDischarge(false);
    auto discharge = task(A::dischargeTo, R::daily, wall(), 30);
    scheduler->runTaskNow(discharge);
    EXPECT_EQ(history()[0].message,
              "已开始放电至 80%（低于 80% 的充电限制需在「充电设置」中开启「允许低于 80%」后使用，已自动调整为 80%）");
}

TEST_F(SchedulerTest, ARunThatFindsNoChargeControlWaitsForItAndThenRunsOnce) {
    setWall(berlin(2025, 3, 5, 12, 0));
    // The helper is absent when the engine is built, so charge control is unavailable from launch.
    link->present = false;
    build();
    ASSERT_FALSE(engine->isControlAvailable());
    auto missed = task(A::pauseCharging, R::daily, berlin(2025, 1, 1, 9, 0));
    // Created at its first time, so today's 09:00 counts, and at 12:00 it is overdue.
    missed.createdAt = missed.time;
    missed.name = "夜间暂停";
    // A limit needs no helper at once: the engine keeps it.
    auto limit = task(A::setChargeLimit, R::daily, berlin(2025, 1, 1, 9, 0), 85);
    limit.createdAt = limit.time;
    storeRaw(TaskScheduler::userDefaultsKey, *ScheduledTaskCodec::encodeTasks({missed, limit}));
    makeScheduler();
    advance(2);
    // The limit runs at once; the pause finds no control and waits.
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].taskName, "设置充电限制");
    advance(3600);
    ASSERT_EQ(history().size(), 1u) << "no failed run while awaiting approval";
    EXPECT_FALSE(scheduler->tasks()[0].lastExecuted) << "not stamped, so it stays due";

    link->present = true;
    xpc->retryConnection();
    main.runUntilIdle();
    ASSERT_TRUE(engine->isControlAvailable());
    // Once the helper connects and control comes up, the pause runs without waiting for a check.
    // It runs as a catch-up for today's 09:00 and is stamped.
    ASSERT_EQ(history().size(), 2u);
    EXPECT_TRUE(history()[0].success);
    EXPECT_TRUE(history()[0].catchUp);
    EXPECT_EQ(history()[0].message, "补做：已暂停充电");
    EXPECT_EQ(history()[0].scheduledTime, berlin(2025, 3, 5, 9, 0));
    EXPECT_TRUE(scheduler->tasks()[0].lastExecuted);
    advance(300);
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(SchedulerTest, NothingRunsWhileTheMacSleepsAndADueTaskRunsOnceAfterWake) {
    // Lets the scheduler receive the platform's sleep and wake events.
    systemEvents = &platform;
    launch(berlin(2025, 3, 5, 8, 0));
    scheduler->addTask(task(A::setChargeLimit, R::daily, berlin(2025, 1, 1, 9, 0), 90));
    scheduler->addTask(task(A::pauseCharging, R::daily, berlin(2025, 1, 1, 9, 30)));
    advance(2);

    platform.send(platform::SystemEvent::WillSleep);
    main.runUntilIdle();
    setWall(berlin(2025, 3, 5, 10, 0));  // past both while asleep
    // Ten minutes of checks while asleep, with both tasks overdue, run nothing.
    advance(600);
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(notificationCenter->posted().empty());

    // Awake but without the helper yet: the limit runs, the pause waits.
    link->present = false;
    xpc->disconnect();
    main.runUntilIdle();
    ASSERT_FALSE(engine->isControlAvailable());
    platform.send(platform::SystemEvent::DidWake);
    main.runUntilIdle();
    // On wake the limit catches up at once, while the pause waits for control.
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].message, "补做：已设置充电限制为 90%");
    link->present = true;
    xpc->retryConnection();
    main.runUntilIdle();
    ASSERT_EQ(history().size(), 2u);
    EXPECT_EQ(history()[0].message, "补做：已暂停充电");
    advance(600);
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(SchedulerTest, AtLaunchTheFirstPassRunsAsSoonAsControlComesUp) {
    setWall(berlin(2025, 3, 5, 12, 0));
    // Holds back the helper's version reply, so control stays down after build.
    helper->holdVersion = true;
    build();
    publish(70, true);
    scheduler = nullptr;
    auto missed = task(A::pauseCharging, R::daily, berlin(2025, 1, 1, 9, 0));
    missed.createdAt = missed.time;
    storeRaw(TaskScheduler::userDefaultsKey, *ScheduledTaskCodec::encodeTasks({missed}));
    makeScheduler();
    advance(5);
    // Where control comes up without the version, the premise is gone and the test is skipped.
    if (engine->isControlAvailable()) GTEST_SKIP() << "control does not wait for the version here";
    EXPECT_TRUE(history().empty());
    // Releasing the version brings control up, and the first pass runs the overdue task with no
    // further advance.
    helper->heldVersion();
    main.runUntilIdle();
    ASSERT_TRUE(engine->isControlAvailable());
    ASSERT_EQ(history().size(), 1u);
    EXPECT_TRUE(history()[0].success);
}

TEST_F(SchedulerTest, AClockMovedForwardCatchesUpOnceAndMovedBackNeverReruns) {
    launch(berlin(2025, 3, 5, 8, 0));
    scheduler->addTask(task(A::topUp, R::daily, berlin(2025, 1, 1, 9, 0)));
    advance(2);
    // A sleep, or the clock moved forward: the latest occurrence once.
    setWall(berlin(2025, 3, 5, 11, 0));
    advance(30);
    ASSERT_EQ(history().size(), 1u);
    // Caught up once, for today's 09:00.
    EXPECT_TRUE(history()[0].catchUp);
    advance(300);
    EXPECT_EQ(history().size(), 1u);
    // Back an hour: 10:00 is after the occurrence it already ran for.
    setWall(wall() - std::chrono::hours(1));
    advance(300);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(SchedulerTest, TheSpringForwardDayRunsTheSkippedTimeOnceWhenTheHourEnds) {
    launch(berlin(2025, 3, 29, 12, 0));
    // Created at its time, 02:30 on 29 March, so that day's run counts.
    auto t = task(A::setChargeLimit, R::daily, berlin(2025, 3, 29, 2, 30), 85);
    t.createdAt = t.time;
    scheduler->addTask(t);
    advance(2);
    ASSERT_EQ(history().size(), 1u);  // 29 March 02:30 caught up
    // Just after midnight on the change day, the latest occurrence is still 29 March, which is
    // already stamped.
    setWall(berlin(2025, 3, 30, 0, 0, 10));
    advance(30);
    EXPECT_EQ(history().size(), 1u) << "the 29 March run is not caught up again";
    // From 01:58, 150 s reach 02:00:30 winter time, which the clock shows as 03:00:30. Today's
    // run, moved to 03:00, is then under a minute late and runs on time.
    setWall(berlin(2025, 3, 30, 1, 58));
    advance(150);
    ASSERT_EQ(history().size(), 2u);
    EXPECT_FALSE(history()[0].catchUp);
    EXPECT_EQ(history()[0].scheduledTime, berlin(2025, 3, 30, 3, 0));
}

TEST_F(SchedulerTest, ARefusedNoticePrintsOneLine) {
    launch(berlin(2025, 3, 5, 12, 0));
    // With notices denied, the failure goes to stdout as one line, and the run is still recorded.
    notificationCenter->setAuthorizationStatus(platform::NotificationAuthorizationStatus::Denied);
    ::testing::internal::CaptureStdout();
    scheduler->runTaskNow(task(A::topUp, R::daily, wall()));
    main.runUntilIdle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "通知发送失败: 此应用不允许发送通知\n");
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(SchedulerTest, UnreadableStoredElementsAreKeptAsideBeforeAnySave) {
    setWall(berlin(2025, 3, 5, 12, 0));
    auto good = task(A::topUp, R::daily, wall());
    auto text = *ScheduledTaskCodec::encodeTasks({good});
    // The stored array with a second element whose id is not a UUID; dropping the last character
    // removes the closing bracket.
    const std::string stored = text.substr(0, text.size() - 1) + R"(,{"id":"broken"}])";
    storeRaw(TaskScheduler::userDefaultsKey, stored);
    // The history text is not JSON at all.
    storeRaw(TaskScheduler::historyKey, "not json");
    start();
    makeScheduler();
    ASSERT_EQ(scheduler->tasks().size(), 1u);
    EXPECT_EQ(scheduler->tasks()[0], good);
    // Each whole unreadable text is copied aside under its key plus ".unreadable" before the
    // scheduler saves anything, and the failure is logged under the scheduler's tag.
    const auto aside = taskDefaults->object("scheduledTasks.unreadable");
    ASSERT_TRUE(aside && aside->asData());
    EXPECT_EQ(std::string(aside->asData()->begin(), aside->asData()->end()), stored);
    EXPECT_TRUE(taskDefaults->object("taskExecutionHistory.unreadable"));
    EXPECT_TRUE(log.contains("[TaskScheduler]"));

    // A later unreadable list does not replace the first copy.
    scheduler->addTask(good);
    // addTask has saved the list; it is now replaced by an array holding a number, which is
    // unreadable as a task.
    storeRaw(TaskScheduler::userDefaultsKey, "[1]");
    makeScheduler();
    EXPECT_EQ(std::string(aside->asData()->begin(), aside->asData()->end()), stored);
    // The set-aside copy still holds the first unreadable text.
    const auto still = taskDefaults->object("scheduledTasks.unreadable");
    EXPECT_EQ(std::string(still->asData()->begin(), still->asData()->end()), stored);
}

}  // namespace
}  // namespace kelvara::app::testing
