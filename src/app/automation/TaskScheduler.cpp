/*
 * Construction loads both lists from the defaults domain and then starts a repeating timer, a
 * one-off early check, and observers for charge control and sleep. Each check walks a snapshot of
 * the tasks and hands due ones to executeTask. executeTask runs the action on the engine, prepends
 * a clipped record, stamps the task and posts a notice. Every change copies the published vector,
 * edits the copy and assigns it back, so observers see one change, and then saves it through the
 * codec. Loading comes before startScheduler so the first check sees the stored tasks.
 */
#include "app/automation/TaskScheduler.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/automation/ScheduledTaskCodec.h"
#include "app/automation/SystemTimeZone.h"
#include "app/automation/TaskAction.h"
#include "app/charge/ChargeService.h"
#include "app/model/SettingsManager.h"
#include "base/Log.h"
#include "base/Utf8.h"

namespace kelvara::app {

using platform::PropertyValue;

namespace {

constexpr const char* kUnreadableSuffix = ".unreadable";

// Fractional seconds, negative when `later` is in fact earlier; checkDueTasks clamps that case to
// zero.
double secondsBetween(WallTime later, WallTime earlier) {
    return std::chrono::duration<double>(later - earlier).count();
}

bool longerThan(std::string_view text, std::size_t characters) {
    // utf8CharactersPrefix gives the byte length of the first `characters` code points, which
    // falls short of the size only when more code points follow.
    return utf8CharactersPrefix(text, characters) < text.size();
}

// At most `limit` characters, never a partial one; a cut text ends in "…".
std::string clipped(std::string text, std::size_t limit) {
    // A limit of 0 returns the text unchanged.
    if (limit == 0 || !longerThan(text, limit)) return text;
    // One character is left for the ellipsis: with a limit of 50 and a 60-character name, 49 are
    // kept and "…" makes 50.
    text.resize(utf8CharactersPrefix(text, limit - 1));
    return text + "…";
}

}  // namespace

TaskScheduler::TaskScheduler(Executor& main, TaskSchedulerDependencies dependencies)
    : main_(main), deps_(std::move(dependencies)) {
    // Resolved once here; if both sources are null, storedText and store do nothing and the lists
    // live in memory only.
    defaults_ = deps_.defaults ? deps_.defaults : platform::UserDefaults::standard();
    loadTasks();
    loadHistory();
    startScheduler();
}

// Stops the repeating timer before any member is destroyed, rather than after lifetime_ and the
// subscriptions as reverse declaration order would.
TaskScheduler::~TaskScheduler() { timer.reset(); }

ChargeService* TaskScheduler::engine() const {
    // May be null; every caller checks before using it.
    return deps_.chargeService ? deps_.chargeService() : ChargeService::shared();
}

const date::time_zone& TaskScheduler::timeZone() const {
    return deps_.timeZone ? deps_.timeZone() : systemTimeZone();
}

std::optional<TaskRefusal> TaskScheduler::addTask(const ScheduledTask& task) {
    // The count is tested first, so a full list answers listFull even for an over-long name; ids
    // are not checked for duplicates.
    if (tasks().size() >= kMaxTasks) return TaskRefusal::listFull;
    if (longerThan(task.name, kMaxTaskNameLength)) return TaskRefusal::nameTooLong;
    auto list = tasks();
    list.push_back(task);
    tasks = std::move(list);
    saveTasks();
    return std::nullopt;
}

std::optional<TaskRefusal> TaskScheduler::updateTask(const ScheduledTask& task) {
    // The name is tested before the id is looked up, so an unknown id with a long name still
    // answers nameTooLong.
    if (longerThan(task.name, kMaxTaskNameLength)) return TaskRefusal::nameTooLong;
    auto list = tasks();
    auto it = std::find_if(list.begin(), list.end(), [&](const ScheduledTask& t) { return t.id == task.id; });
    if (it == list.end()) return std::nullopt;
    *it = task;
    tasks = std::move(list);
    saveTasks();
    return std::nullopt;
}

void TaskScheduler::deleteTask(const ScheduledTask& task) {
    auto list = tasks();
    // Removes every task with a matching id; nothing is reported when none matches.
    std::erase_if(list, [&](const ScheduledTask& t) { return t.id == task.id; });
    tasks = std::move(list);
    saveTasks();
}

void TaskScheduler::toggleTask(const ScheduledTask& task) {
    auto list = tasks();
    auto it = std::find_if(list.begin(), list.end(), [&](const ScheduledTask& t) { return t.id == task.id; });
    if (it == list.end()) return;
    // Only the id of the argument is used; the flag flipped is the stored one.
    it->isEnabled = !it->isEnabled;
    tasks = std::move(list);
    saveTasks();
}

// Takes the same path as a scheduled run, so it stamps lastExecuted and disables a non-repeating
// task. For a task not in the list it only records and notifies.
void TaskScheduler::runTaskNow(const ScheduledTask& task) { executeTask(task, false); }

void TaskScheduler::clearHistory() {
    executionHistory = std::vector<TaskExecutionRecord>{};
    saveHistory();
}

void TaskScheduler::startScheduler() {
    // Both run on the executor's monotonic clock: moving the wall clock
    // neither freezes nor rushes them.
    timer = std::make_unique<Timer>(main_);
    // The first repeating tick comes only after 30 s, so the check posted at 2 s covers startup.
    timer->start(seconds(kCheckInterval), true,
                 weakCapture(this, lifetime_, [](TaskScheduler& self) { self.checkDueTasks(); }));
    main_.postAfter(seconds(kFirstCheckDelay),
                    weakCapture(this, lifetime_, [](TaskScheduler& self) { self.checkDueTasks(); }));
    // Runs that waited for control go as soon as it is back.
    if (auto* e = engine()) {
        controlSubscription_ = e->isControlAvailable.observeChanges(
            weakCapture(this, lifetime_, [](TaskScheduler& self, bool available) {
                if (available) self.checkSoon();
            }));
    }
    if (deps_.systemEvents) {
        sleepSubscription_ = deps_.systemEvents->observe(
            main_, weakCapture(this, lifetime_, [](TaskScheduler& self, platform::SystemEvent event) {
                // WillSleep only sets the flag. DidWake clears it and checks at once, so a task
                // that fell due during sleep runs on wake: on time within 60 s of its occurrence,
                // otherwise as a catch-up.
                if (event == platform::SystemEvent::WillSleep) self.sleeping_ = true;
                if (event != platform::SystemEvent::DidWake) return;
                self.sleeping_ = false;
                self.checkSoon();
            }));
    }
}

void TaskScheduler::checkSoon() {
    main_.post(weakCapture(this, lifetime_, [](TaskScheduler& self) { self.checkDueTasks(); }));
}

void TaskScheduler::checkDueTasks() {
    // A tick during sleep is dropped, not deferred; the wake handler's checkSoon stands in for it.
    if (sleeping_) return;
    const WallTime now = main_.wallNow();
    const auto settings = deps_.settings.lock();
    // With no settings object the catch-up is allowed.
    const bool catchUpAllowed = settings ? settings->autoCatchUpMissedTasks() : true;
    ChargeService* e = engine();
    const bool control = e && e->isControlAvailable();
    const date::time_zone& zone = timeZone();
    // A copy, because executeTask reassigns tasks during the loop; iterating the published vector
    // itself would invalidate the iterators.
    const auto pass = tasks();
    for (const auto& task : pass) {
        if (!task.isEnabled) continue;
        const auto occurrence = task.mostRecentOccurrence(now, zone);
        if (!occurrence) continue;
        // Once a run is stamped at or after this occurrence, the task waits for the next one; this
        // keeps a 30 s tick from running it twice inside its 60 s window.
        if (task.lastExecuted && *task.lastExecuted >= *occurrence) continue;
        // An occurrence before creation is not a missed run: a daily 09:00 task created at 10:00
        // first runs the next day.
        if (*occurrence < task.createdAt) continue;
        // Run without control it could only fail; it stays due instead.
        if (!control && taskActionNeedsControl(task.actionType)) continue;
        // Example: occurrence 09:00:00 and check at 09:00:25 gives 25 s, on time. After three days
        // asleep, 259200 s ≤ 604800, a catch-up if allowed. A one-off task eight days late (691200
        // s) is skipped at every check, and so is a late task when catch-up is off.
        const double elapsed = std::max(0.0, secondsBetween(now, *occurrence));
        if (elapsed < onTimeWindow) {
            executeTask(task, false);
        } else if (elapsed <= maxCatchUpWindow && catchUpAllowed) {
            executeTask(task, true);
        }
    }
}

void TaskScheduler::executeTask(ScheduledTask task, bool catchUp) {
    ChargeService* e = engine();
    // Without an engine nothing is recorded or stamped, so a scheduled task stays due for the next
    // check.
    if (!e) return;
    const TaskActionResult result = performTaskAction(*e, task.actionType, task.actionValue);
    const std::string name = task.displayTitle();
    const WallTime now = main_.wallNow();

    TaskExecutionRecord record;
    record.id = Uuid::random();
    record.taskId = task.id;
    // A task kept from an older file may have a longer name.
    record.taskName = clipped(name, kMaxTaskNameLength);
    record.actionType = task.actionType;
    // The occurrence is recomputed at run time; a task with none, which can happen through
    // runTaskNow, records the run time itself.
    record.scheduledTime = task.mostRecentOccurrence(now, timeZone()).value_or(now);
    record.executedTime = now;
    record.success = result.success;
    // The prefix is added before clipping, so it counts toward the 100-character limit.
    record.message = clipped(catchUp ? kCatchUpPrefix + result.message : result.message, kMaxRecordMessageLength);
    record.catchUp = catchUp;
    addExecutionRecord(std::move(record));

    // A refused run is stamped too, so it does not retry and notify at
    // every check.
    auto list = tasks();
    auto it = std::find_if(list.begin(), list.end(), [&](const ScheduledTask& t) { return t.id == task.id; });
    // A task deleted meanwhile, or never listed, is not stamped, but its record and notice still
    // go out.
    if (it != list.end()) {
        it->lastExecuted = now;
        // A one-off task is disabled after its first run, refused or not.
        if (it->repeatType == TaskRepeatType::none) it->isEnabled = false;
        tasks = std::move(list);
        saveTasks();
    }

    // The notice gets the full message, not the clipped one kept in the history.
    sendNotification(task, result.message);
}

void TaskScheduler::addExecutionRecord(TaskExecutionRecord record) {
    auto history = executionHistory();
    // Inserting at the front keeps the history newest first.
    history.insert(history.begin(), std::move(record));
    // Thirty calendar days back, in the Mac's zone.
    const date::time_zone& zone = timeZone();
    const WallTime now = main_.wallNow();
    // The cutoff is the same local wall time 30 days earlier, turned back into an instant. At
    // 14:00 local it is 14:00 local 30 days ago, even across a daylight-saving change.
    const auto local = zone.to_local(std::chrono::floor<std::chrono::seconds>(now));
    const auto earlierLocal = local - date::days(kHistoryRetentionDays);
    const auto info = zone.get_info(earlierLocal);
    // For a wall time in a spring-forward gap, the offset after the jump is used; for a repeated
    // one, the first offset.
    const auto offset = info.result == date::local_info::nonexistent ? info.second.offset : info.first.offset;
    const WallTime cutoff = WallTime(date::sys_seconds((earlierLocal - offset).time_since_epoch())) +
                            (now - std::chrono::floor<std::chrono::seconds>(now));
    // Records are pruned by age first; the count cap then keeps the 150 newest.
    std::erase_if(history, [&](const TaskExecutionRecord& r) { return r.executedTime < cutoff; });
    if (history.size() > kMaxHistoryRecords) history.erase(history.begin() + kMaxHistoryRecords, history.end());
    executionHistory = std::move(history);
    saveHistory();
}

void TaskScheduler::sendNotification(const ScheduledTask& task, const std::string& message) {
    auto center = deps_.notificationCenter ? deps_.notificationCenter : platform::UserNotificationCenter::current();
    // With no notification center the notice is skipped silently.
    if (!center) return;
    platform::NotificationRequest request;
    request.identifier = Uuid::random().text();
    request.content.title = task.displayTitle();
    request.content.body = message;
    request.content.defaultSound = true;
    center->add(std::move(request), [](std::optional<std::string> error) {
        // A failed delivery is only printed; the run and its record stand.
        if (!error) return;
        std::printf("通知发送失败: %s\n", error->c_str());
        std::fflush(stdout);
    });
}

std::optional<std::string> TaskScheduler::storedText(const char* key) const {
    // nullopt means nothing stored, and the load then keeps the empty list.
    if (!defaults_) return std::nullopt;
    auto value = defaults_->object(key);
    if (!value) return std::nullopt;
    const auto* data = value->asData();
    if (!data) return std::string();  // not a data value: unreadable as a whole
    return std::string(data->begin(), data->end());
}

void TaskScheduler::keepUnreadable(const char* key, const std::string& what) {
    const std::string aside = std::string(key) + kUnreadableSuffix;
    // Only the first unreadable copy is set aside; a later one is just logged, so the aside keeps
    // the earliest raw data.
    if (defaults_->object(aside)) {
        Log::writef("TaskScheduler", "%s 有无法读取的内容，较早的原始数据已保存在 %s", key, aside.c_str());
        return;
    }
    // The raw value is copied now, before the next save replaces the key with the part that was
    // read.
    if (auto original = defaults_->object(key)) defaults_->set(aside, *original);
    Log::writef("TaskScheduler", "%s 有无法读取的内容（%s），原始数据已另存为 %s", key, what.c_str(), aside.c_str());
}

void TaskScheduler::store(const char* key, const std::optional<std::string>& text) {
    // An encoder returning nullopt leaves the stored value as it was.
    if (!text || !defaults_) return;
    defaults_->set(key, PropertyValue::data(platform::PropertyData(text->begin(), text->end())));
}

void TaskScheduler::saveTasks() { store(userDefaultsKey, ScheduledTaskCodec::encodeTasks(tasks())); }

void TaskScheduler::saveHistory() { store(historyKey, ScheduledTaskCodec::encodeRecords(executionHistory())); }

void TaskScheduler::loadTasks() {
    auto text = storedText(userDefaultsKey);
    if (!text) return;
    auto decoded = ScheduledTaskCodec::decodeTasks(*text);
    // A partial read keeps the items that decoded and sets the raw data aside.
    if (!decoded.complete) {
        keepUnreadable(userDefaultsKey, "已读取 " + std::to_string(decoded.items.size()) + " 个任务");
    }
    tasks = std::move(decoded.items);
}

void TaskScheduler::loadHistory() {
    auto text = storedText(historyKey);
    if (!text) return;
    auto decoded = ScheduledTaskCodec::decodeRecords(*text);
    // Same rule as loadTasks: keep the decoded records and set the raw data aside.
    if (!decoded.complete) {
        keepUnreadable(historyKey, "已读取 " + std::to_string(decoded.items.size()) + " 条记录");
    }
    executionHistory = std::move(decoded.items);
}

}  // namespace kelvara::app
