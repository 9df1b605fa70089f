// The scheduler's work on the main thread: one due check over 200 tasks of
// mixed rules (all already run, so the pass only decides), the next-run
// lines of 200 cards, and reading and writing a history of 1,000 runs.
#include <benchmark/benchmark.h>

#include "app/automation/ScheduledTaskCodec.h"
#include "app/automation/TaskScheduler.h"
#include "base/ManualExecutor.h"
#include "support/MemoryDefaults.h"

using namespace kelvara;
using namespace kelvara::app;

namespace {

// locate_zone throws when the time-zone database lacks the name, so the returned pointer is never
// null here.
const date::time_zone& berlin() { return *date::locate_zone("Europe/Berlin"); }

// Task i gets rule i mod the number of rules, so every rule recurs. Times are 37 minutes apart
// starting 960 hours back: task 0 is at now − 960 h and task 199 at now − 960 h + 7363 min. Every
// task was created 60 days back and has lastExecuted set to now.
std::vector<ScheduledTask> mixedTasks(WallTime now) {
    std::vector<ScheduledTask> tasks;
    const auto rules = allCases<TaskRepeatType>();
    for (int i = 0; i < 200; ++i) {
        ScheduledTask t;
        t.repeatType = rules[static_cast<std::size_t>(i) % rules.size()];
        t.time = now - std::chrono::hours(24 * 40) + std::chrono::minutes(37 * i);
        t.createdAt = now - std::chrono::hours(24 * 60);
        t.lastExecuted = now;
        tasks.push_back(t);
    }
    return tasks;
}

// Two of every three records get true for the first flag (i % 3 != 0) and every other one gets
// true for the last flag (i % 2 == 0), so the codec round-trips both values of each.
std::vector<TaskExecutionRecord> records(WallTime now) {
    std::vector<TaskExecutionRecord> out;
    for (int i = 0; i < 1000; ++i) {
        out.push_back({Uuid::random(), Uuid::random(), "设置充电限制", TaskActionType::setChargeLimit, now, now,
                       i % 3 != 0, "补做：已设置充电限制为 80%", i % 2 == 0});
    }
    return out;
}

}  // namespace

// The tasks are stored encoded under the scheduler's key before it is constructed, with no charge
// service and a fixed zone. The 2 s advance happens before the loop, so only the later passes are
// timed.
static void BM_CheckDueTasks200(benchmark::State& state) {
    ManualExecutor main;
    auto defaults = std::make_shared<test_support::MemoryDefaults>();
    const auto text = *ScheduledTaskCodec::encodeTasks(mixedTasks(main.wallNow()));
    defaults->set(TaskScheduler::userDefaultsKey,
                  platform::PropertyValue::data(platform::PropertyData(text.begin(), text.end())));
    TaskSchedulerDependencies deps;
    deps.chargeService = []() -> ChargeService* { return nullptr; };
    deps.defaults = defaults;
    deps.timeZone = []() -> const date::time_zone& { return berlin(); };
    TaskScheduler scheduler(main, std::move(deps));
    main.advance(seconds(2));
    for (auto _ : state) main.advance(seconds(TaskScheduler::kCheckInterval));  // one pass each
}
BENCHMARK(BM_CheckDueTasks200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Uses the real clock rather than the manual executor. The zone lookup sits inside the loop, so
// its cost is counted in every iteration.
static void BM_NextRunDateFor200Cards(benchmark::State& state) {
    const WallTime now = std::chrono::system_clock::now();
    const auto tasks = mixedTasks(now);
    for (auto _ : state) {
        const auto& zone = berlin();
        for (const auto& t : tasks) benchmark::DoNotOptimize(t.nextRunDate(now, zone));
    }
}
BENCHMARK(BM_NextRunDateFor200Cards)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Each iteration encodes and decodes the whole history. A read-back count other than 1,000 flags
// an error, checked on every iteration.
static void BM_EncodeAndDecode1000Records(benchmark::State& state) {
    const auto history = records(std::chrono::system_clock::now());
    for (auto _ : state) {
        auto text = ScheduledTaskCodec::encodeRecords(history);
        auto back = ScheduledTaskCodec::decodeRecords(*text);
        if (back.items.size() != 1000) state.SkipWithError("the history did not read back");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_EncodeAndDecode1000Records)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
