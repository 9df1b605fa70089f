/*
 * Checks the preset task templates: their menu order, and what makeTask builds from a Berlin wall
 * time. A new task's time is today or the template's own day at the template's hour and minute,
 * kept even once that time has passed, with seconds cleared, while createdAt keeps the exact now.
 * Each call makes a task with its own id, and the monthly preset's next run comes from
 * nextRunDate.
 */
#include "app/automation/TaskTemplate.h"

#include <gtest/gtest.h>

#include "app/automation/AutomationTestTimes.h"

namespace kelvara::app {
namespace {

using testing::local;
using testing::show;
using testing::zone;

constexpr const char* Berlin = "Europe/Berlin";

// Finds a preset by its shown name; a name with no match throws logic_error, so a renamed preset
// fails the calling test.
const TaskTemplate& preset(std::string_view name) {
    for (const auto& t : TaskTemplate::presets()) {
        if (t.name == name) return t;
    }
    throw std::logic_error("no such template");
}

TEST(TaskTemplate, PresetsInMenuOrder) {
    const char* names[] = {"周末充满", "周一早晨充满", "恢复充电限制 80%（每日 08:00）", "启动校准（每两周 02:00）",
                           "启动校准（每月 1 日 02:00）"};
    ASSERT_EQ(TaskTemplate::presets().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(TaskTemplate::presets()[i].name, names[i]);
}

TEST(TaskTemplate, TimeIsTodayOrTheTemplatesDayAtItsTime) {
    struct Case {
        const char* what;
        const char* name;
        WallTime now;
        WallTime time;
    };
    // 3 March 2025 is a Monday.
    const Case cases[] = {
        {"Monday 06:00", "周一早晨充满", local(Berlin, 2025, 3, 3, 6, 0), local(Berlin, 2025, 3, 3, 7, 0)},
        {"Monday 10:00 keeps the passed time", "周一早晨充满", local(Berlin, 2025, 3, 3, 10, 0), local(Berlin, 2025, 3, 3, 7, 0)},
        {"Tuesday", "周一早晨充满", local(Berlin, 2025, 3, 4, 9, 0), local(Berlin, 2025, 3, 10, 7, 0)},
        {"23:30", "恢复充电限制 80%（每日 08:00）", local(Berlin, 2025, 3, 4, 23, 30), local(Berlin, 2025, 3, 4, 8, 0)},
        {"monthly on the 15th", "启动校准（每月 1 日 02:00）", local(Berlin, 2025, 3, 15, 12, 0), local(Berlin, 2025, 3, 1, 2, 0)},
        // The clock skips 02:00 that day: the fortnight's earlier day keeps the time of day.
        {"02:00 on the spring-forward day", "启动校准（每两周 02:00）", local(Berlin, 2025, 3, 30, 12, 0),
         local(Berlin, 2025, 3, 16, 2, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra 1.234 s lets the exact-instant check prove that makeTask drops seconds and
        // milliseconds while createdAt keeps them.
        const WallTime now = c.now + std::chrono::milliseconds(1234);
        ScheduledTask task = preset(c.name).makeTask(now, zone(Berlin));
        // Compared as shown text first so that a failure prints readable local times.
        EXPECT_EQ(show(task.time, Berlin), show(c.time, Berlin));
        EXPECT_EQ(task.time, c.time) << "seconds are 0";
        EXPECT_EQ(task.createdAt, now);
        EXPECT_EQ(task.name, c.name);
        EXPECT_TRUE(task.isEnabled);
        EXPECT_FALSE(task.lastExecuted);
    }
}

TEST(TaskTemplate, TheMonthlyPresetRecursOnTheFirstAndTwoChoicesAreTwoTasks) {
    const WallTime now = local(Berlin, 2025, 3, 15, 12, 0);
    const auto& monthly = preset("启动校准（每月 1 日 02:00）");
    ScheduledTask a = monthly.makeTask(now, zone(Berlin));
    ScheduledTask b = monthly.makeTask(now, zone(Berlin));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.actionType, TaskActionType::startCalibration);
    EXPECT_EQ(a.repeatType, TaskRepeatType::monthly);
    // From 15 March 12:00 the 1 March 02:00 run has passed, so the next one is 1 April 02:00.
    EXPECT_EQ(a.nextRunDate(now, zone(Berlin)), local(Berlin, 2025, 4, 1, 2, 0));
}

}  // namespace
}  // namespace kelvara::app
