// The recurrence rules: calendar dates are local days in the zone, an
// occurrence is a day at the task's hour and minute, and every step is a
// calendar day, month or year. Every scan has a fixed length.
#include <chrono>

#include "app/automation/ScheduledTask.h"
#include "app/automation/ZonedDays.h"

namespace kelvara::app {

namespace {

using namespace std::chrono;
using date::local_days;
using date::local_seconds;

// Same weekday again, a week on: the day itself and the seven after it.
constexpr int kWeeklyScanDays = 8;
// Asked on an occurrence day after its time, the next one is 14 days on.
constexpr int kBiweeklyScanDays = 15;
// Seven consecutive days hold at least one weekday and one weekend day, so the weekday and weekend
// scans need no more.
constexpr int kWeekScanDays = 7;

// Weekday numbers of the Gregorian calendar: 1 = Sunday ... 7 = Saturday.
unsigned weekdayNumber(local_days day) { return date::weekday(day).c_encoding() + 1; }

// Monday through Friday, which is 2 to 6 in this numbering; weekend is the complement.
bool isWeekday(local_days day) {
    const unsigned n = weekdayNumber(day);
    return n >= 2 && n <= 6;
}

// Binds a task to a zone. anchor_ is the local day of task.time and timeOfDay_ its local hour and
// minute, and every occurrence is built from these. It holds references, so it must not outlive
// either.
class Rule {
public:
    Rule(const ScheduledTask& task, const date::time_zone& zone)
        : task_(task), zone_(zone), anchor_(localDay(task.time, zone)), timeOfDay_(localTimeOfDay(task.time, zone)) {}

    WallTime on(local_days day) const { return instantAt(day, timeOfDay_, zone_); }

    // Only the four scanned rules filter here; none, daily, monthly and yearly are not scanned and
    // match any day.
    bool matches(local_days day) const {
        switch (task_.repeatType) {
            case TaskRepeatType::weekdays: return isWeekday(day);
            case TaskRepeatType::weekend: return !isWeekday(day);
            case TaskRepeatType::weekly: return date::weekday(day) == date::weekday(anchor_);
            // The day difference may be negative, and % keeps its sign: -14 gives 0, so earlier
            // fortnights match, while -7 gives -7 and does not.
            case TaskRepeatType::biweekly: return ((day - anchor_).count() % 14) == 0;
            default: return true;
        }
    }

    // Weekly needs 8 days so that, asked on an occurrence day after its time, the same weekday a
    // week on is still reached; biweekly needs 15 for the same reason.
    int scanDays() const {
        switch (task_.repeatType) {
            case TaskRepeatType::weekly: return kWeeklyScanDays;
            case TaskRepeatType::biweekly: return kBiweeklyScanDays;
            default: return kWeekScanDays;
        }
    }

    // The task's day of month in a month; when the month is shorter, its
    // last day.
    WallTime inMonth(date::year_month ym) const {
        // For an anchor on 31 January, April gives 30 April and February of a leap year gives 29
        // February.
        const date::year_month_day anchor(anchor_);
        const date::day last = date::year_month_day_last(ym.year(), date::month_day_last(ym.month())).day();
        const date::day day = anchor.day() <= last ? anchor.day() : last;
        return on(local_days(ym / day));
    }

    // The task's month and day in a year; a day beyond the month's end
    // carries into the next month (29 February is 1 March in common years).
    WallTime inYear(date::year y) const {
        // Adding days to the first of the month, rather than forming the date, lets an anchor of
        // 29 February roll into 1 March instead of becoming invalid.
        const date::year_month_day anchor(anchor_);
        const local_days first = local_days(y / anchor.month() / date::day(1));
        return on(first + date::days(static_cast<unsigned>(anchor.day()) - 1));
    }

    date::year_month_day ymd(WallTime t) const { return date::year_month_day(localDay(t, zone_)); }

    const ScheduledTask& task() const { return task_; }
    local_days anchor() const { return anchor_; }

private:
    const ScheduledTask& task_;
    const date::time_zone& zone_;
    local_days anchor_;
    minutes timeOfDay_;
};

}  // namespace

// today is after's local day. Each rule returns a candidate strictly later than after.
std::optional<WallTime> ScheduledTask::nextRunDate(WallTime after, const date::time_zone& zone) const {
    if (!isEnabled) return std::nullopt;
    const Rule rule(*this, zone);
    const local_days today = localDay(after, zone);
    switch (repeatType) {
        case TaskRepeatType::none: {
            const WallTime c = rule.on(rule.anchor());
            if (c > after) return c;
            return std::nullopt;
        }
        case TaskRepeatType::daily: {
            const WallTime c = rule.on(today);
            // Today's time while it is still ahead, else tomorrow's: with a task at 09:00 and
            // after at 10:00, this gives tomorrow at 09:00.
            return c > after ? c : rule.on(today + date::days(1));
        }
        case TaskRepeatType::weekdays:
        case TaskRepeatType::weekend:
        case TaskRepeatType::weekly:
        case TaskRepeatType::biweekly:
            // Walks forward from today and returns the first matching day whose instant is after
            // `after`.
            for (int i = 0; i < rule.scanDays(); ++i) {
                const local_days day = today + date::days(i);
                if (!rule.matches(day)) continue;
                const WallTime c = rule.on(day);
                if (c > after) return c;
            }
            return std::nullopt;
        case TaskRepeatType::monthly: {
            // The candidate in after's month; once it has passed, the clamped day of the next
            // month.
            const auto ymd = rule.ymd(after);
            const date::year_month ym = ymd.year() / ymd.month();
            const WallTime c = rule.inMonth(ym);
            return c > after ? c : rule.inMonth(ym + date::months(1));
        }
        case TaskRepeatType::yearly: {
            const date::year y = rule.ymd(after).year();
            const WallTime c = rule.inYear(y);
            return c > after ? c : rule.inYear(y + date::years(1));
        }
    }
    return std::nullopt;
}

// Mirrors nextRunDate backwards and inclusively (<= before), and does not look at isEnabled.
std::optional<WallTime> ScheduledTask::mostRecentOccurrence(WallTime before, const date::time_zone& zone) const {
    const Rule rule(*this, zone);
    const local_days today = localDay(before, zone);
    switch (repeatType) {
        case TaskRepeatType::none: {
            const WallTime c = rule.on(rule.anchor());
            if (c <= before) return c;
            return std::nullopt;
        }
        case TaskRepeatType::daily: {
            const WallTime c = rule.on(today);
            return c <= before ? c : rule.on(today - date::days(1));
        }
        case TaskRepeatType::weekdays:
        case TaskRepeatType::weekend:
        case TaskRepeatType::weekly:
        case TaskRepeatType::biweekly:
            for (int i = 0; i < rule.scanDays(); ++i) {
                // Walks back from today with the same scan lengths, returning the first matching
                // day at or before `before`.
                const local_days day = today - date::days(i);
                if (!rule.matches(day)) continue;
                const WallTime c = rule.on(day);
                if (c <= before) return c;
            }
            return std::nullopt;
        case TaskRepeatType::monthly: {
            const auto ymd = rule.ymd(before);
            const date::year_month ym = ymd.year() / ymd.month();
            // This month's candidate, else last month's. A day in the previous month lies before
            // any point in the current one, so two candidates are enough.
            for (const auto month : {ym, ym - date::months(1)}) {
                const WallTime c = rule.inMonth(month);
                if (c <= before) return c;
            }
            return std::nullopt;
        }
        case TaskRepeatType::yearly: {
            const date::year y = rule.ymd(before).year();
            for (const auto year : {y, y - date::years(1)}) {
                const WallTime c = rule.inYear(year);
                if (c <= before) return c;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// For a one-shot whose asked instant is not ahead, the day moves to today, or to tomorrow once
// today's time has passed: asked yesterday at 08:00 with now at 10:00 gives tomorrow at 08:00.
WallTime ScheduledTask::timeFor(local_days day, minutes timeOfDay, TaskRepeatType repeat, WallTime now,
                                const date::time_zone& zone) {
    if (repeat == TaskRepeatType::none) {
        const WallTime asked = instantAt(day, timeOfDay, zone);
        if (asked > now) return asked;
        const local_days today = localDay(now, zone);
        const WallTime c = instantAt(today, timeOfDay, zone);
        return c > now ? c : instantAt(today + date::days(1), timeOfDay, zone);
    }
    // A local time counts as existing unless it falls in a forward clock gap; ambiguous times,
    // which occur twice, count as existing.
    auto exists = [&](local_days d) { return zone.get_info(d + timeOfDay).result != date::local_info::nonexistent; };
    if (exists(day)) return instantAt(day, timeOfDay, zone);
    const date::year_month_day ymd(day);
    // The rule's earlier days, nearest first; the clock skips an hour at
    // most a few times a year, so a handful of steps always finds one.
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        date::year_month_day earlier = ymd;
        switch (repeat) {
            case TaskRepeatType::none: break;
            case TaskRepeatType::daily:
            case TaskRepeatType::weekdays:
            // Each step goes back by the rule's period: a day here, then a week, a fortnight, a
            // month or a year below.
            case TaskRepeatType::weekend: earlier = date::year_month_day(day - date::days(i)); break;
            case TaskRepeatType::weekly: earlier = date::year_month_day(day - date::days(7 * i)); break;
            case TaskRepeatType::biweekly: earlier = date::year_month_day(day - date::days(14 * i)); break;
            case TaskRepeatType::monthly: {
                // The asked day number is kept, so a month lacking it, such as 31 stepped back
                // into April, forms an invalid date that ok() rejects, and that step is skipped.
                const date::year_month ym = ymd.year() / ymd.month() - date::months(i);
                earlier = ym / ymd.day();
                break;
            }
            case TaskRepeatType::yearly: earlier = (ymd.year() - date::years(i)) / ymd.month() / ymd.day(); break;
        }
        if (earlier.ok() && exists(local_days(earlier))) return instantAt(local_days(earlier), timeOfDay, zone);
    }
    // When none of the eight earlier days has the time, the asked day is used as it is, and
    // instantAt places the skipped time.
    return instantAt(day, timeOfDay, zone);
}

}  // namespace kelvara::app
