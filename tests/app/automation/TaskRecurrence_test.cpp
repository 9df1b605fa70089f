/*
 * Checks how ScheduledTask finds its occurrences in a given time zone, for every repeat type.
 * nextRunDate gives the first occurrence strictly after the asked instant, and
 * mostRecentOccurrence the last one at or before it. Each table row is run by check, which
 * compares both answers as wall-time text in the row's zone, so a failure shows readable dates.
 * The cases cover week-day filters, fortnights and months counted from the date of time, clamping
 * to short months, 29 February, clock changes, timeFor on a day that skips its time, and disabled
 * tasks.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/automation/AutomationTestTimes.h"
#include "app/automation/ScheduledTask.h"

namespace kelvara::app {
namespace {

using testing::local;
using testing::show;
using testing::zone;

// time is the task's stored time and asked the instant put to both methods; next and recent are
// the expected answers, where an empty optional means the method should find none.
struct Case {
    const char* what;
    const char* zoneName;
    TaskRepeatType repeat;
    WallTime time;
    WallTime asked;
    std::optional<WallTime> next;
    std::optional<WallTime> recent;
};

// Compares as text so a mismatch prints wall times in the zone, with "none" standing for an empty
// answer.
std::string text(const std::optional<WallTime>& t, const char* zoneName) { return t ? show(*t, zoneName) : "none"; }

void check(const Case& c) {
    SCOPED_TRACE(c.what);
    // Every other field keeps its default; only repeatType and time vary.
    ScheduledTask task;
    task.repeatType = c.repeat;
    task.time = c.time;
    EXPECT_EQ(text(task.nextRunDate(c.asked, zone(c.zoneName)), c.zoneName), text(c.next, c.zoneName));
    EXPECT_EQ(text(task.mostRecentOccurrence(c.asked, zone(c.zoneName)), c.zoneName), text(c.recent, c.zoneName));
}

constexpr const char* B = "Europe/Berlin";
constexpr const char* NY = "America/New_York";
constexpr const char* SH = "Asia/Shanghai";
using R = TaskRepeatType;

// Berlin wall time, the zone most rows use.
WallTime b(int y, unsigned m, unsigned d, int h, int min, int s = 0) { return local(B, y, m, d, h, min, s); }

TEST(TaskRecurrence, OneShotUsesTheWholeDateOfItsTime) {
    // The first row's time carries 41 seconds, yet the expected run is 09:00:00, so the seconds of
    // time are dropped. A one-shot has a next run only while asked is before its occurrence, and a
    // recent one only from that instant on; equality counts as recent.
    const Case cases[] = {
        {"before its date", B, R::none, b(2025, 3, 5, 9, 0, 41), b(2025, 3, 3, 8, 0), b(2025, 3, 5, 9, 0), {}},
        {"on its day, earlier", B, R::none, b(2025, 3, 5, 9, 0), b(2025, 3, 5, 8, 0), b(2025, 3, 5, 9, 0), {}},
        {"after it", B, R::none, b(2025, 3, 3, 9, 0), b(2025, 3, 5, 10, 0), {}, b(2025, 3, 3, 9, 0)},
        {"exactly at it", B, R::none, b(2025, 3, 5, 9, 0), b(2025, 3, 5, 9, 0), {}, b(2025, 3, 5, 9, 0)},
    };
    for (const auto& c : cases) check(c);
}

TEST(TaskRecurrence, DailyAndWeekDays) {
    // An occurrence equal to asked is the recent one, not the next. For weekdays, Friday 7 March
    // after 07:00 and Sunday 9 March both find Friday as recent and Monday 10 March as next. A
    // weekend task asked on Sunday at 11:00 ran that morning and next runs on Saturday 15 March.
    const Case cases[] = {
        {"daily at exactly its time", B, R::daily, b(2025, 1, 1, 9, 0), b(2025, 3, 5, 9, 0), b(2025, 3, 6, 9, 0),
         b(2025, 3, 5, 9, 0)},
        {"daily before its time", SH, R::daily, local(SH, 2025, 1, 1, 9, 0), local(SH, 2025, 3, 5, 8, 0),
         local(SH, 2025, 3, 5, 9, 0), local(SH, 2025, 3, 4, 9, 0)},
        {"weekdays on Friday after", B, R::weekdays, b(2025, 1, 1, 7, 0), b(2025, 3, 7, 8, 0), b(2025, 3, 10, 7, 0),
         b(2025, 3, 7, 7, 0)},
        {"weekdays on Sunday", B, R::weekdays, b(2025, 1, 1, 7, 0), b(2025, 3, 9, 12, 0), b(2025, 3, 10, 7, 0),
         b(2025, 3, 7, 7, 0)},
        {"weekend on Sunday after", B, R::weekend, b(2025, 1, 1, 10, 0), b(2025, 3, 9, 11, 0), b(2025, 3, 15, 10, 0),
         b(2025, 3, 9, 10, 0)},
        {"weekend on Wednesday", NY, R::weekend, local(NY, 2025, 1, 1, 10, 0), local(NY, 2025, 3, 5, 11, 0),
         local(NY, 2025, 3, 8, 10, 0), local(NY, 2025, 3, 2, 10, 0)},
    };
    for (const auto& c : cases) check(c);
}

TEST(TaskRecurrence, WeeklyAndBiweeklyAnchoredOnTheDateOfTime) {
    // Monday 3 March 2025 is the anchor, so fortnightly runs fall on 3, 17 and 31 March and on 14
    // April.
    const WallTime monday = b(2025, 3, 3, 9, 0);
    // In the off week of 10 March both answers come from the anchor's fortnights. Berlin changes
    // its clocks on 30 March and New York on 2 November, and the runs on either side stay at
    // 09:00, so the weeks are counted in local days. With the anchor on 17 March, asking on 4
    // March finds 3 March, so the fortnights also extend before the anchor.
    const Case cases[] = {
        {"weekly on Monday after", B, R::weekly, monday, b(2025, 3, 10, 10, 0), b(2025, 3, 17, 9, 0),
         b(2025, 3, 10, 9, 0)},
        {"weekly on Monday before", B, R::weekly, monday, b(2025, 3, 10, 8, 0), b(2025, 3, 10, 9, 0),
         b(2025, 3, 3, 9, 0)},
        {"biweekly in the off week", B, R::biweekly, monday, b(2025, 3, 10, 8, 0), b(2025, 3, 17, 9, 0),
         b(2025, 3, 3, 9, 0)},
        {"biweekly on its day after its time", B, R::biweekly, monday, b(2025, 3, 17, 10, 0), b(2025, 3, 31, 9, 0),
         b(2025, 3, 17, 9, 0)},
        {"biweekly across the spring change", B, R::biweekly, monday, b(2025, 4, 1, 12, 0), b(2025, 4, 14, 9, 0),
         b(2025, 3, 31, 9, 0)},
        {"biweekly before its anchor", B, R::biweekly, b(2025, 3, 17, 9, 0), b(2025, 3, 4, 0, 0),
         b(2025, 3, 17, 9, 0), b(2025, 3, 3, 9, 0)},
        {"biweekly across the autumn change", NY, R::biweekly, local(NY, 2025, 10, 27, 9, 0),
         local(NY, 2025, 11, 12, 0, 0), local(NY, 2025, 11, 24, 9, 0), local(NY, 2025, 11, 10, 9, 0)},
    };
    for (const auto& c : cases) check(c);
}

TEST(TaskRecurrence, MonthlyTakesTheLastDayOfAShorterMonth) {
    // The 31st: a month without one runs on its last day.
    const WallTime on31 = b(2025, 1, 31, 9, 0);
    // Clamping never spills into the next month. Asked on 2 or 3 March, the latest run is 28
    // February and the next is 31 March. In leap 2024, February's run is on the 29th.
    const Case cases[] = {
        {"31st asked on 10 April", B, R::monthly, on31, b(2025, 4, 10, 12, 0), b(2025, 4, 30, 9, 0),
         b(2025, 3, 31, 9, 0)},
        {"31st asked on 3 March", B, R::monthly, on31, b(2025, 3, 3, 9, 0, 30), b(2025, 3, 31, 9, 0),
         b(2025, 2, 28, 9, 0)},
        {"31st asked on 2 March", B, R::monthly, on31, b(2025, 3, 2, 10, 0), b(2025, 3, 31, 9, 0),
         b(2025, 2, 28, 9, 0)},
        {"31st in a leap February", B, R::monthly, on31, b(2024, 2, 29, 10, 0), b(2024, 3, 31, 9, 0),
         b(2024, 2, 29, 9, 0)},
        {"31st after its run", B, R::monthly, on31, b(2025, 1, 31, 10, 0), b(2025, 2, 28, 9, 0),
         b(2025, 1, 31, 9, 0)},
    };
    for (const auto& c : cases) check(c);
}

TEST(TaskRecurrence, MonthlyRunsExactlyOncePerMonth) {
    // Days 31, 30 and 29 from December 2023 span leap 2024 and common 2025, so each of them is
    // clamped in some February, and 31 also in the 30-day months.
    for (unsigned day : {31u, 30u, 29u}) {
        SCOPED_TRACE(day);
        ScheduledTask task;
        task.repeatType = R::monthly;
        task.time = b(2023, 12, day, 9, 0);
        std::map<int, int> runsPerMonth;
        WallTime t = b(2024, 1, 1, 0, 0);
        // Each run is fed back as the next question, 24 times from 1 January 2024. Since
        // nextRunDate answers strictly after its argument, each step moves to the following
        // occurrence.
        for (int i = 0; i < 24; ++i) {
            t = *task.nextRunDate(t, zone(B));
            // The run's date in Berlin local time, floored to seconds and then to days.
            const auto ymd = date::year_month_day(date::floor<date::days>(zone(B).to_local(date::floor<std::chrono::seconds>(t))));
            // The last day of that run's month, for the expected min(day, last).
            const unsigned last = unsigned(date::year_month_day_last(ymd.year(), date::month_day_last(ymd.month())).day());
            EXPECT_EQ(unsigned(ymd.day()), std::min(day, last)) << show(t, B);
            // year*12+month is distinct for each calendar month, so the map counts runs per month.
            ++runsPerMonth[int(ymd.year()) * 12 + int(unsigned(ymd.month()))];
            // Asked just after each run, the latest occurrence is that run.
            EXPECT_EQ(task.mostRecentOccurrence(t + std::chrono::seconds(1), zone(B)), t);
        }
        // 24 runs landing in 24 distinct months means no month holds two runs.
        EXPECT_EQ(runsPerMonth.size(), 24u);
    }
}

TEST(TaskRecurrence, YearlyCarriesTheTwentyNinthOfFebruary) {
    // A yearly run from 29 February falls on 1 March in common years, unlike monthly, which clamps
    // to the 28th.
    const WallTime leap = b(2024, 2, 29, 9, 0);
    const Case cases[] = {
        {"common year before March", B, R::yearly, leap, b(2025, 2, 10, 0, 0), b(2025, 3, 1, 9, 0),
         b(2024, 2, 29, 9, 0)},
        {"common year after", B, R::yearly, leap, b(2025, 3, 2, 0, 0), b(2026, 3, 1, 9, 0), b(2025, 3, 1, 9, 0)},
    };
    for (const auto& c : cases) check(c);
}

TEST(TaskRecurrence, ClockChangesTakeTheFirstInstantAfterAGapAndTheEarlierOfARepeat) {
    // 02:30 falls in Berlin's skipped hour on 30 March and occurs twice on 26 October.
    const WallTime at0230 = b(2025, 1, 1, 2, 30);
    // In the gap the run moves to 03:00, the first instant after it, both when asked from 01:00
    // and just after midnight. Asked at 03:00:10, that 03:00 is the recent run and the next is
    // back at 02:30. On 26 October the run is the earlier 02:30.
    const Case cases[] = {
        {"spring gap", B, R::daily, at0230, b(2025, 3, 30, 1, 0), b(2025, 3, 30, 3, 0), b(2025, 3, 29, 2, 30)},
        {"just after midnight on the change day", B, R::daily, at0230, b(2025, 3, 30, 0, 0, 30),
         b(2025, 3, 30, 3, 0), b(2025, 3, 29, 2, 30)},
        {"after the gap", B, R::daily, at0230, b(2025, 3, 30, 3, 0, 10), b(2025, 3, 31, 2, 30),
         b(2025, 3, 30, 3, 0)},
        {"autumn repeat", B, R::daily, at0230, b(2025, 10, 26, 0, 0), b(2025, 10, 26, 2, 30), b(2025, 10, 25, 2, 30)},
        {"New York spring gap", NY, R::daily, local(NY, 2025, 1, 1, 2, 30), local(NY, 2025, 3, 9, 1, 0),
         local(NY, 2025, 3, 9, 3, 0), local(NY, 2025, 3, 8, 2, 30)},
        {"weekly across the change keeps the wall time", B, R::weekly, b(2025, 3, 24, 9, 0), b(2025, 3, 24, 10, 0),
         b(2025, 3, 31, 9, 0), b(2025, 3, 24, 9, 0)},
    };
    for (const auto& c : cases) check(c);
    // The repeated 02:30 is the earlier of the two instants.
    EXPECT_EQ(b(2025, 10, 26, 2, 30), WallTime(date::sys_days(date::year(2025) / 10 / 26)) + std::chrono::minutes(30));
}

// timeFor builds a stored time from a date, a time of day and a repeat. On New York's change day
// 02:30 does not exist, so a repeating task is stored one repeat step earlier at 02:30. The step
// is a day for daily, weekdays and weekend, and a week, two weeks, a month or a year for the
// others. A one-shot has only that day and takes 03:00.
TEST(TaskRecurrence, ATimeOfDayAskedOnTheDayTheClockSkipsItIsKept) {
    // Sunday 9 March 2025: New York's clocks go from 02:00 to 03:00.
    const date::local_days changeDay = date::local_days(date::year(2025) / 3 / 9);
    // Two and a half hours after local midnight.
    const auto at0230 = std::chrono::hours(2) + std::chrono::minutes(30);
    // The instant passed to timeFor, an hour before the jump.
    const WallTime beforeTheJump = local(NY, 2025, 3, 9, 1, 0);
    const struct {
        R repeat;
        WallTime expected;
    } cases[] = {
        {R::daily, local(NY, 2025, 3, 8, 2, 30)},
        {R::weekdays, local(NY, 2025, 3, 8, 2, 30)},
        {R::weekend, local(NY, 2025, 3, 8, 2, 30)},
        {R::weekly, local(NY, 2025, 3, 2, 2, 30)},    // a Sunday still
        {R::biweekly, local(NY, 2025, 2, 23, 2, 30)},  // two weeks back: the same fortnight
        {R::monthly, local(NY, 2025, 2, 9, 2, 30)},
        {R::yearly, local(NY, 2024, 3, 9, 2, 30)},
        {R::none, local(NY, 2025, 3, 9, 3, 0)},  // a one-shot has only that day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(displayName(c.repeat)));
        ScheduledTask task;
        task.repeatType = c.repeat;
        task.time = ScheduledTask::timeFor(changeDay, at0230, c.repeat, beforeTheJump, zone(NY));
        EXPECT_EQ(show(task.time, NY), show(c.expected, NY));
        if (c.repeat == R::none) continue;
        // Only the occurrence on the day moves; the next ones are at 02:30.
        const WallTime recent = c.repeat == R::weekdays ? local(NY, 2025, 3, 7, 2, 30) : local(NY, 2025, 3, 9, 3, 0);
        EXPECT_EQ(text(task.mostRecentOccurrence(local(NY, 2025, 3, 9, 4, 0), zone(NY)), NY), show(recent, NY));
        // The run after that is back at 02:30 wall time.
        const auto next = task.nextRunDate(local(NY, 2025, 3, 9, 4, 0), zone(NY));
        ASSERT_TRUE(next);
        EXPECT_EQ(date::format("%H:%M", date::make_zoned(&zone(NY), date::floor<std::chrono::seconds>(*next))),
                  "02:30");
    }
    // Where the time exists, the day itself.
    EXPECT_EQ(ScheduledTask::timeFor(changeDay + date::days(1), at0230, R::weekly, beforeTheJump, zone(NY)),
              local(NY, 2025, 3, 10, 2, 30));
}

// A disabled task gets no next run, yet its latest occurrence is still worked out from time.
TEST(TaskRecurrence, ADisabledTaskHasNoNextRunButStillARecentOccurrence) {
    ScheduledTask task;
    task.repeatType = R::daily;
    task.time = b(2025, 1, 1, 9, 0);
    task.isEnabled = false;
    EXPECT_FALSE(task.nextRunDate(b(2025, 3, 5, 8, 0), zone(B)));
    EXPECT_EQ(task.mostRecentOccurrence(b(2025, 3, 5, 10, 0), zone(B)), b(2025, 3, 5, 9, 0));
}

}  // namespace
}  // namespace kelvara::app
