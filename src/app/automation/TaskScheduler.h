#pragma once
// Owns the scheduled tasks and their run history: every 30 s it runs the
// enabled tasks whose latest occurrence is due, on time or as a catch-up of
// one missed by up to seven days, through the charge engine; records each
// run, stamps the task, posts a notice and keeps both lists in the
// application's defaults. Nothing runs while the Mac sleeps, and a task
// whose action needs the helper waits, unrun and unstamped, until the
// engine has charge control; both are checked again the moment they
// change. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <date/tz.h>

#include "app/automation/ScheduledTask.h"
#include "app/automation/TaskExecutionRecord.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Signal.h"
#include "base/Timer.h"
#include "platform/SystemEvents.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotifications.h"

namespace kelvara::app {

class ChargeService;
class SettingsManager;

// Why the scheduler did not take a task; nothing was changed.
enum class TaskRefusal { listFull, nameTooLong };

// Every empty member falls back to the process-wide one.
struct TaskSchedulerDependencies {
    // The engine while it lives; none: ChargeService::shared().
    std::function<ChargeService*()> chargeService;
    // Source of the catch-up preference; gone counts as allowed.
    std::weak_ptr<SettingsManager> settings;
    // None and no process-wide domain: the lists are kept in memory only.
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::UserNotificationCenter> notificationCenter;
    // The Mac's current time zone, asked afresh at every use; none: the
    // system's.
    std::function<const date::time_zone&()> timeZone;
    // Sleep and wake; none: the Mac is taken as awake.
    platform::SystemEvents* systemEvents = nullptr;
};

class TaskScheduler {
public:
    static constexpr double kCheckInterval = 30.0;
    static constexpr double kFirstCheckDelay = 2.0;
    static constexpr double onTimeWindow = 60.0;
    static constexpr double maxCatchUpWindow = 604800.0;
    static constexpr int kHistoryRetentionDays = 30;
    static constexpr const char* userDefaultsKey = "scheduledTasks";
    static constexpr const char* historyKey = "taskExecutionHistory";
    static constexpr const char* kCatchUpPrefix = "补做：";
    static constexpr const char* kNotConnected = "未连接到 Helper";
    // Both lists are kept in the application's defaults domain, whose reader
    // refuses a file over 256 KiB and with it every setting. At these bounds,
    // every name and message at its longest in CJK, the file holds 143 KB,
    // leaving the other settings their room; even text that JSON escapes to
    // six bytes a character stays under 230 KB. Lengths count characters
    // (code points).
    static constexpr std::size_t kMaxTasks = 100;
    static constexpr std::size_t kMaxHistoryRecords = 150;
    static constexpr std::size_t kMaxTaskNameLength = 50;
    // A longer message (a tool's whole output) is cut in the history; the
    // notice shows it whole. The longest the app composes has 81.
    static constexpr std::size_t kMaxRecordMessageLength = 100;

    // Loads both lists and starts the checks.
    TaskScheduler(Executor& main, TaskSchedulerDependencies dependencies = {});
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    WillChangeSignal objectWillChange;
    // In the order they were added.
    Published<std::vector<ScheduledTask>> tasks{{}, &objectWillChange};
    // Newest first.
    Published<std::vector<TaskExecutionRecord>> executionHistory{{}, &objectWillChange};

    // A list already past kMaxTasks (an older file) is kept whole; only
    // adding to it is refused.
    std::optional<TaskRefusal> addTask(const ScheduledTask& task);
    // Replaces the first task with the same id; unknown ids change nothing.
    std::optional<TaskRefusal> updateTask(const ScheduledTask& task);
    // Removes every task with the same id.
    void deleteTask(const ScheduledTask& task);
    // Flips the stored flag of the first task with the same id.
    void toggleTask(const ScheduledTask& task);
    // An on-time run at once, enabled or not.
    void runTaskNow(const ScheduledTask& task);
    void clearHistory();

    // What the pages show dates in.
    const date::time_zone& timeZone() const;
    WallTime now() const { return main_.wallNow(); }

private:
    void startScheduler();
    void checkDueTasks();
    // A check at once, outside whatever notified.
    void checkSoon();
    // By value: the caller's task may live in the list this run replaces.
    void executeTask(ScheduledTask task, bool catchUp);
    void addExecutionRecord(TaskExecutionRecord record);
    void sendNotification(const ScheduledTask& task, const std::string& message);
    void saveTasks();
    void loadTasks();
    void saveHistory();
    void loadHistory();
    // The stored bytes under key, kept aside once before anything replaces
    // a list that did not read whole.
    std::optional<std::string> storedText(const char* key) const;
    void keepUnreadable(const char* key, const std::string& text);
    void store(const char* key, const std::optional<std::string>& text);
    ChargeService* engine() const;

    Executor& main_;
    TaskSchedulerDependencies deps_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::unique_ptr<Timer> timer;
    bool sleeping_ = false;
    Subscription controlSubscription_;
    Subscription sleepSubscription_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
