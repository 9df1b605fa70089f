// The settings file written as the button does it, on the main thread: a
// domain holding every preference and 200 KB of task data.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/model/SettingsManager.h"
#include "app/settings/AppearanceModel.h"
#include "support/MemoryDefaults.h"

namespace {

using namespace kelvara;

// Uses in-memory defaults with every key stored, plus 150 KB and 50 KB of task data, so the
// exported domain is about 200 KB. The home is a temporary directory named with the process id, so
// concurrent runs do not share it.
void BM_ExportSettingsDomain(benchmark::State& state) {
    auto defaults = std::make_shared<test_support::MemoryDefaults>();
    app::SettingsManager settings(defaults, nullptr, nullptr);
    settings.resetToDefaults();  // every key stored
    defaults->set("scheduledTasks", platform::PropertyValue::data(platform::PropertyData(150 * 1024, 0x5a)));
    defaults->set("taskExecutionHistory", platform::PropertyValue::data(platform::PropertyData(50 * 1024, 0x33)));
    const auto home = std::filesystem::temp_directory_path() / ("kelvara-bench-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "Downloads");

    app::AppearanceServices services;
    services.settings = &settings;
    services.defaults = defaults;
    services.home = home;
    app::AppearanceModel model(std::move(services));
    for (auto _ : state) {
        model.exportSettingsDomain();
        benchmark::DoNotOptimize(model.quickActionFeedback);
    }
    // Checked once after all iterations: rfind at position 0 tests only the start, so missing
    // feedback, or feedback not beginning with 已导出, flags the run. The directory is still removed
    // afterwards.
    if (!model.quickActionFeedback || model.quickActionFeedback->rfind("已导出", 0) != 0) {
        state.SkipWithError("the export failed");
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_ExportSettingsDomain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
