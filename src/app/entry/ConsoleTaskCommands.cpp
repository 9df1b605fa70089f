/*
 * Parses typed scheduled-task commands into calls on the delegate's task scheduler. It also
 * renders the scheduler's tasks and run history as text, with every time shown in the scheduler's
 * time zone. taskCommand splits the line into whitespace-separated words and dispatches on the
 * first word. addTask checks every word before it builds a ScheduledTask. The two listings only
 * read the scheduler's current state.
 */
#include "app/entry/ConsoleTaskCommands.h"

#include <chrono>
#include <sstream>
#include <vector>

#include "app/automation/ZonedDays.h"
#include "base/Format.h"

namespace kelvara::app {

namespace {

constexpr const char* kUsage =
    "task add HH:MM none|daily|weekdays|weekend|weekly|biweekly|monthly|yearly "
    "topUp|pause|calibrate|setLimit|dischargeTo|enableLowPower|disableLowPower [N] | tasks | history | "
    "catchup on|off";

// Floors the instant to whole seconds, then renders it as wall-clock time in the given zone with a
// strftime-like pattern.
std::string wallText(WallTime t, const date::time_zone& zone, const char* pattern) {
    return date::format(pattern, date::make_zoned(&zone, std::chrono::floor<std::chrono::seconds>(t)));
}

// Accepts "H:MM" or "HH:MM" from 0:00 to 23:59 with nothing after it. For example, "7:05" gives
// 425 minutes, while "24:00", "7-05" and "7:05x" give nothing, because of the range, the colon and
// the eof checks.
std::optional<std::chrono::minutes> timeOfDay(const std::string& text) {
    int h = -1, m = -1;
    char colon = 0;
    std::istringstream in(text);
    if (!(in >> h >> colon >> m) || colon != ':' || h < 0 || h > 23 || m < 0 || m > 59 || !in.eof()) {
        return std::nullopt;
    }
    return std::chrono::hours(h) + std::chrono::minutes(m);
}

std::string addTask(AppDelegate& delegate, const std::vector<std::string>& words) {
    // The words are "task add HH:MM repeat action [N]", so only 5 or 6 of them are accepted.
    if (words.size() < 5 || words.size() > 6) return kUsage;
    auto at = timeOfDay(words[2]);
    auto repeat = fromRawText<TaskRepeatType>(words[3]);
    auto action = fromRawText<TaskActionType>(words[4]);
    // All three words are parsed before any state is touched, so a bad word adds nothing.
    if (!at || !repeat || !action) return kUsage;
    TaskScheduler& scheduler = delegate.taskScheduler();
    const auto& zone = scheduler.timeZone();
    const WallTime now = scheduler.now();
    ScheduledTask task;
    task.actionType = *action;
    if (words.size() == 6) {
        std::istringstream in(words[5]);
        // The optional value must be a complete token of the field's type. For example, "50%"
        // leaves text unread and is refused.
        if (!(in >> task.actionValue) || !in.eof()) return kUsage;
    } else if (*action == TaskActionType::dischargeTo) {
        // With no value given, dischargeTo defaults to 50; the other actions keep the field's
        // default.
        task.actionValue = 50;
    }
    task.repeatType = *repeat;
    // The first run time is derived from today's local date in the scheduler's zone, the chosen
    // time of day, the repeat rule and now.
    task.time = ScheduledTask::timeFor(localDay(now, zone), *at, *repeat, now, zone);
    task.createdAt = now;
    // addTask returns a refusal reason, or nothing on success. Only listFull is told apart; every
    // other refusal is reported with the name-length message.
    if (auto refused = scheduler.addTask(task)) {
        return *refused == TaskRefusal::listFull
                   ? format("任务已达上限（%zu 个），未添加", TaskScheduler::kMaxTasks)
                   : format("任务名称最多 %zu 个字，未添加", TaskScheduler::kMaxTaskNameLength);
    }
    return "已添加任务：" + task.displayTitle() + " " + std::string(displayName(*repeat)) + " " +
           wallText(task.time, zone, "%H:%M");
}

std::string listTasks(AppDelegate& delegate) {
    TaskScheduler& scheduler = delegate.taskScheduler();
    const auto& zone = scheduler.timeZone();
    if (scheduler.tasks().empty()) return "暂无定时任务";
    std::string out;
    for (const auto& task : scheduler.tasks()) {
        if (!out.empty()) out += "\n";
        out += format("%s | %s · %s | %s", task.displayTitle().c_str(), wallText(task.time, zone, "%H:%M").c_str(),
                      std::string(displayName(task.repeatType)).c_str(), task.isEnabled ? "已启用" : "已停用");
        // A task for which nextRunDate gives nothing gets no "next run" column.
        if (auto next = task.nextRunDate(scheduler.now(), zone)) {
            out += " | 下次执行：" + wallText(*next, zone, "%m月%d日 %H:%M");
        }
    }
    return out;
}

std::string listHistory(AppDelegate& delegate) {
    TaskScheduler& scheduler = delegate.taskScheduler();
    const auto& zone = scheduler.timeZone();
    if (scheduler.executionHistory().empty()) return "暂无执行记录";
    std::string out;
    for (const auto& record : scheduler.executionHistory()) {
        if (!out.empty()) out += "\n";
        out += format("%s | %s | %s | %s", wallText(record.executedTime, zone, "%m-%d %H:%M").c_str(),
                      record.taskName.c_str(), record.message.c_str(), record.success ? "成功" : "失败");
    }
    return out;
}

}  // namespace

std::optional<std::string> taskCommand(AppDelegate& delegate, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // A blank or whitespace-only line is not claimed.
    if (words.empty()) return std::nullopt;
    if (words[0] == "task") {
        if (words.size() >= 2 && words[1] == "add") return addTask(delegate, words);
        // Every other line starting with "task" is claimed with the usage text instead of being
        // passed on.
        return kUsage;
    }
    if (words[0] == "tasks" && words.size() == 1) return listTasks(delegate);
    if (words[0] == "history" && words.size() == 1) return listHistory(delegate);
    // "catchup" with a wrong argument or extra words falls through and returns nothing, leaving it
    // to later handlers.
    if (words[0] == "catchup" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        delegate.settings().autoCatchUpMissedTasks = words[1] == "on";
        return "";
    }
    return std::nullopt;
}

}  // namespace kelvara::app
