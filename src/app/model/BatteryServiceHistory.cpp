// The battery service's histories: five series recorded from the published
// status, and the file that keeps them between runs.
#include <algorithm>
#include <cmath>

#include "app/model/BatteryHistoryFile.h"
#include "app/model/BatteryService.h"

namespace kelvara::app {

namespace {

// Each series records a new sample only when its value has moved at least this step from the last
// stored one. For example, a stored level of 80 and a new 80.005 differ by 0.005, which is under
// 0.01, so nothing is appended.
constexpr double kLevelStep = 0.01;
constexpr double kTemperatureStep = 0.1;
constexpr double kWattsStep = 0.1;
constexpr double kCapacityStep = 0.05;
constexpr double kCycleStep = 1;

// A value that never reaches the file as a number is not a reading.
bool positive(double v) { return std::isfinite(v) && v > 0; }

double valueOf(const LevelSample& s) { return s.percentage; }
double valueOf(const MetricSample& s) { return s.value; }

// Skips a value that moved less than step since the last sample; keeps the
// newest kHistoryLimit samples.
template <class Sample>
void appendSample(Published<std::vector<Sample>>& series, double value, double step, WallTime at) {
    const auto& current = series.get();
    // An empty series always takes its first sample. The comparison is against the last stored
    // sample, so slow drift builds up until it crosses the step.
    if (!current.empty() && std::abs(valueOf(current.back()) - value) < step) return;
    std::vector<Sample> next;
    // Keeps at most kHistoryLimit - 1 old samples, so with the new one the series never exceeds
    // the limit. With 1800 stored, the newest 1799 are kept and the new sample makes 1800.
    const std::size_t keep = std::min(current.size(), BatteryService::kHistoryLimit - 1);
    next.reserve(keep + 1);
    // A new vector is built and handed to set whole, because the series is read through get() as a
    // const reference.
    next.assign(current.end() - static_cast<std::ptrdiff_t>(keep), current.end());
    next.push_back(Sample{at, value});
    series.set(std::move(next));
}

template <class Sample>
std::vector<Sample> newest(std::vector<Sample> samples) {
    // A loaded file may hold more samples than the limit; only the newest kHistoryLimit are kept.
    if (samples.size() > BatteryService::kHistoryLimit) {
        samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(BatteryService::kHistoryLimit));
    }
    return samples;
}

}  // namespace

// Also sets up the file and its save queue, which exist only when the
// histories have a place to be kept.
void BatteryService::loadLevelHistory() {
    // Without a path, historyFile_ and historyQueue_ stay null. The save paths check historyFile_
    // before they touch the queue.
    if (hooks_.historyFile.empty()) return;
    historyFile_ = std::make_shared<BatteryHistoryFile>(hooks_.historyFile);
    historyQueue_ = hooks_.queueExecutor ? std::make_unique<SerialQueue>("com.kelvara.app.history", *hooks_.queueExecutor)
                                         : std::make_unique<SerialQueue>("com.kelvara.app.history");
    auto loaded = historyFile_->load();
    // If nothing could be loaded, the series keep whatever they already held.
    if (!loaded) return;
    levelHistory.set(newest(std::move(loaded->level)));
    temperatureHistory.set(newest(std::move(loaded->temperature)));
    wattsHistory.set(newest(std::move(loaded->watts)));
    capacityHistory.set(newest(std::move(loaded->capacity)));
    cycleHistory.set(newest(std::move(loaded->cycles)));
}

bool BatteryService::dashboardSeriesWanted() const {
    if (!hooks_.referenceBehavior) return true;
    const ReferenceBehaviorState behavior = hooks_.referenceBehavior();
    // A series records when there is no preferences object, when background dashboard refresh is
    // on, or when the dashboard is visible.
    return !behavior.settings || behavior.settings->backgroundDashboardRefresh.get() || behavior.dashboardVisible;
}

void BatteryService::recordLevelSample() {
    const BatteryStatus& s = status.get();
    // Without a positive, finite level nothing is recorded, and no save is scheduled either.
    if (!positive(s.percentage)) return;
    // Stamped with the registry read, not with the moment of recording.
    const WallTime at = s.timestamp;
    appendSample(levelHistory, s.percentage, kLevelStep, at);
    if (dashboardSeriesWanted()) {
        if (positive(s.temperature)) appendSample(temperatureHistory, s.temperature, kTemperatureStep, at);
        if (s.hasLivePowerTelemetry) {
            // Plugged in, the adapter's input is recorded; on battery, the magnitude of the power
            // is recorded, whatever its sign.
            const double watts = s.isPluggedIn ? s.adapterInputPower : std::abs(s.power);
            if (positive(watts)) appendSample(wattsHistory, watts, kWattsStep, at);
        }
        if (positive(s.healthPercentage)) appendSample(capacityHistory, s.healthPercentage, kCapacityStep, at);
        if (s.cycleCount > 0) appendSample(cycleHistory, static_cast<double>(s.cycleCount), kCycleStep, at);
    }
    // A save is requested after every recording; scheduleLevelHistorySave throttles it.
    scheduleLevelHistorySave();
}

BatteryHistories BatteryService::historyCopy() const {
    return {levelHistory.get(), temperatureHistory.get(), wattsHistory.get(), capacityHistory.get(),
            cycleHistory.get()};
}

void BatteryService::scheduleLevelHistorySave() {
    if (!historyFile_ || historySaveInFlight_) return;
    const MonoTime now = main_.now();
    // No earlier save lets the first one run at once. After that a request comes within 60 s is
    // dropped, not deferred: one 45 s after the last save waits for a later recording.
    if (lastHistorySaveAt_ && now - *lastHistorySaveAt_ < seconds(kHistorySaveSpacing)) return;
    lastHistorySaveAt_ = now;
    historySaveInFlight_ = true;
    Executor* main = &main_;
    // The in-flight flag is cleared on the main thread, and only while the service's lifetime
    // still holds.
    auto done = weakCapture(this, lifetime_, [](BatteryService& self) { self.historySaveInFlight_ = false; });
    // The histories are copied now, on the main thread, so the queue writes a fixed snapshot while
    // the series go on changing.
    historyQueue_->async([file = historyFile_, histories = historyCopy(), main, done] {
        file->save(histories);
        main->post(done);
    });
}

std::future<void> BatteryService::saveHistoryNow() {
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> future = written->get_future();
    // With no file, the future is ready at once.
    if (!historyFile_) {
        written->set_value();
        return future;
    }
    // This save ignores the spacing and the in-flight flag. The serial queue runs it after any
    // pending save, so this write comes last.
    historyQueue_->async([file = historyFile_, histories = historyCopy(), written] {
        file->save(histories);
        written->set_value();
    });
    return future;
}

}  // namespace kelvara::app
