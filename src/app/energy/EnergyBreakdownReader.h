#pragma once
// Splits the system load into display, system-on-chip, USB and the rest:
// from the measured IOReport channels while measurement is live, otherwise
// estimated from how much processor time the display-related processes
// used against all others, smoothed. A breakdown is reused for up to 15 s
// when no newer one can be made. Ages are monotonic; the dates in a
// breakdown are wall time.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/energy/IOReportEnergyReader.h"
#include "app/model/EnergyBreakdown.h"
#include "app/model/EnergyBreakdownSource.h"
#include "base/Executor.h"
#include "platform/ProcessInfo.h"

namespace kelvara::app {

class EnergyBreakdownReader final : public EnergyBreakdownSource {
public:
    using Breakdown = EnergyBreakdown;

    static constexpr double kMinInterval = 1.0;
    static constexpr double kEmaAlpha = 0.35;
    static constexpr double kReuseSeconds = 15.0;
    static constexpr double kMinimumLoad = 0.05;
    static constexpr double kMinimumCpuSeconds = 0.001;

    // clock: monotonic ages and wall dates. processes null: the process-wide
    // process information.
    EnergyBreakdownReader(Executor& clock, std::shared_ptr<IOReportEnergyReader> ioreport,
                          platform::ProcessInfo* processes = nullptr);

    // The process-wide reader; null until start-up installs one.
    static std::shared_ptr<EnergyBreakdownReader> shared();
    static void setShared(std::shared_ptr<EnergyBreakdownReader> reader);

    // May block for one IOReport snapshot or one enumeration of all
    // processes. A load that is not a finite number gives nothing.
    std::optional<Breakdown> currentBreakdown(double systemLoadWatts) override;
    EnergyChannelAssessment assessment() override { return ioreport_->assessment(); }
    void resetBaseline() override { ioreport_->resetBaseline(); }

    static const std::set<std::string>& displayProcessNames();

private:
    struct ProcessCPU {
        std::string name;
        std::uint64_t cpu = 0;  // nanoseconds
    };

    std::optional<Breakdown> measured(double load);
    std::optional<Breakdown> estimated(double load);
    void sample(double load);
    std::map<std::int32_t, ProcessCPU> listProcessCPUTimes();
    bool cacheFresh(MonoTime now) const;

    Executor& clock_;
    std::shared_ptr<IOReportEnergyReader> ioreport_;
    platform::ProcessInfo* processes_;

    std::mutex lock_;
    std::optional<Breakdown> cached_;
    std::optional<MonoTime> cachedAt_;  // when `cached_` was made
    std::optional<MonoTime> lastSampleAt_;
    std::optional<MonoTime> lastRealSampleAt_;
    std::map<std::int32_t, ProcessCPU> lastProcesses_;
};

}  // namespace kelvara::app
