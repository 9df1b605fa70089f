#pragma once
// The scheduler over the real charge engine on the in-process simulated
// Mac, in virtual time, with its tasks in a memory defaults domain and its
// notices on the machine's center. Dates are Berlin wall times.
#include <memory>

#include "app/automation/AutomationTestTimes.h"
#include "app/automation/ScheduledTaskCodec.h"
#include "app/automation/TaskScheduler.h"
#include "app/charge/ChargeServiceFixture.h"
#include "app/model/SettingsManager.h"

namespace kelvara::app::testing {

constexpr const char* kBerlin = "Europe/Berlin";

inline WallTime berlin(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
    return local(kBerlin, y, m, d, h, min, s);
}

struct SchedulerTest : ChargeEngineTest {
    std::shared_ptr<MemoryDefaults> taskDefaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<SettingsManager> settings = std::make_shared<SettingsManager>(taskDefaults, nullptr, nullptr);
    std::unique_ptr<TaskScheduler> scheduler;
    // Where the scheduler keeps its lists; none: taskDefaults.
    std::shared_ptr<platform::UserDefaults> listDefaults;
    bool engineGone = false;
    // Sleep and wake as the test sends them; none unless a test asks.
    platform::SystemEvents* systemEvents = nullptr;

    void setWall(WallTime t) { main.manualClock().setWall(t); }
    WallTime wall() const { return main.wallNow(); }

    // The engine over a connected helper and a plugged-in battery at 70 %,
    // the wall clock at t, then the scheduler.
    void launch(WallTime t, double level = 70) {
        setWall(t);
        start(level);
        makeScheduler();
    }

    void makeScheduler() {
        TaskSchedulerDependencies deps;
        deps.chargeService = [this]() -> ChargeService* { return engineGone ? nullptr : engine.get(); };
        deps.settings = settings;
        deps.defaults = listDefaults ? listDefaults : taskDefaults;
        deps.notificationCenter = notificationCenter;
        deps.timeZone = []() -> const date::time_zone& { return zone(kBerlin); };
        deps.systemEvents = systemEvents;
        scheduler = std::make_unique<TaskScheduler>(main, std::move(deps));
    }

    // Made now.
    ScheduledTask task(TaskActionType action, TaskRepeatType repeat, WallTime time, std::int64_t value = 80) {
        ScheduledTask t;
        t.actionType = action;
        t.repeatType = repeat;
        t.time = time;
        t.actionValue = value;
        t.createdAt = wall();
        return t;
    }

    // The list as stored.
    std::vector<ScheduledTask> storedTasks() const {
        auto value = taskDefaults->object(TaskScheduler::userDefaultsKey);
        if (!value || !value->asData()) return {};
        const auto& bytes = *value->asData();
        return ScheduledTaskCodec::decodeTasks(std::string(bytes.begin(), bytes.end())).items;
    }
    void storeRaw(const char* key, const std::string& text) {
        taskDefaults->set(key, platform::PropertyValue::data(platform::PropertyData(text.begin(), text.end())));
    }

    const std::vector<TaskExecutionRecord>& history() const { return scheduler->executionHistory(); }

    ~SchedulerTest() override { scheduler.reset(); }
};

}  // namespace kelvara::app::testing
