// Reading the battery histories at start-up, on the main thread before the
// first refresh: the largest file the program writes (5 × 1800 samples).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/model/BatteryHistoryCodec.h"
#include "app/model/BatteryHistoryFile.h"

using namespace kelvara;

// Builds one full history file in a fresh temporary directory, then times only loading and
// decoding it.
static void BM_LoadFullHistoryFile(benchmark::State& state) {
    // `mkdtemp` rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer.
    // Its result names the directory it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-bench-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    const std::filesystem::path file = dir / "level-history.json";

    app::BatteryHistories full;
    // Samples are spaced just over one second apart. At i = 1799 the offset is 1799 × 1'000'337 µs
    // ≈ 1799.6 s, about 30 minutes, so every sample lies in the past.
    const WallTime start = std::chrono::system_clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 1800; ++i) {
        // Registry reads land at arbitrary fractions of a second.
        const WallTime at = start + std::chrono::microseconds(i * 1'000'337);
        full.level.push_back({at, 40.0 + i * 0.0317});
        full.temperature.push_back({at, 28.0 + i * 0.00731});
        full.watts.push_back({at, 12.0 + i * 0.1113});
        full.capacity.push_back({at, 91.0 - i * 0.00057});
        // Cycles climb by one per sample, from 100 to 1899. The other series are small linear
        // ramps.
        full.cycles.push_back({at, 100.0 + i});
    }
    // The temporary stream is flushed and closed at the end of the statement, so `file_size` on
    // the next line sees the whole file.
    std::ofstream(file, std::ios::binary) << app::BatteryHistoryCodec::encode(full);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));

    for (auto _ : state) {
        auto loaded = app::BatteryHistoryFile(file).load();
        // A cycles count short of 1800 means a partial or failed load, and that is reported as an
        // error rather than timed silently.
        if (!loaded || loaded->cycles.size() != 1800) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(loaded);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadFullHistoryFile)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
