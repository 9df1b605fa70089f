#pragma once
// The process-wide reader of the IOReport "Energy Model" group: finds out
// whether measured per-domain power works here (a probe of two snapshots
// 1.2 s apart, at most once per 30 s while not live), takes snapshots on
// demand (at most one per 0.5 s), classifies their channels and sums the
// system-on-chip, display and USB roots. Three failed snapshots in a row
// make it dead with a fresh inventory reader. No timer of its own.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/energy/EnergyDeltaCalculator.h"
#include "app/energy/IOReportInventoryReader.h"
#include "app/model/EnergyBreakdown.h"
#include "app/model/PowerChannelReading.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/SerialQueue.h"

namespace kelvara::app {

class IOReportEnergyReader {
public:
    static constexpr const char* kGroup = "Energy Model";
    static constexpr double kProbeWait = 1.2;
    static constexpr double kProbeSpacing = 30.0;
    static constexpr double kReadSpacing = 0.5;
    static constexpr int kFailureLimit = 3;

    enum class Availability { unknown, unsupported, live, dead };

    struct PowerSnapshot {
        double display = 0;
        double soc = 0;
        double other = 0;
        double usb = 0;
        bool hasDisplay = false;
        bool hasUSB = false;
        std::vector<PowerChannelReading> channels;
        WallTime sampledAt{};
    };

    // runtime: its clock is the monotonic uptime and the wall date, and the
    // probe's wait is a delayed task on it. queueExecutor: runs the reader's
    // queue on this executor instead of a thread of its own (tests).
    // ioreport null: the process-wide library loader.
    explicit IOReportEnergyReader(Executor& runtime, platform::IOReport* ioreport = nullptr,
                                  Executor* queueExecutor = nullptr);
    ~IOReportEnergyReader();
    IOReportEnergyReader(const IOReportEnergyReader&) = delete;
    IOReportEnergyReader& operator=(const IOReportEnergyReader&) = delete;

    // The process-wide reader; null until start-up installs one.
    static std::shared_ptr<IOReportEnergyReader> shared();
    static void setShared(std::shared_ptr<IOReportEnergyReader> reader);

    // Any thread, never blocks.
    void startProbeIfNeeded();
    Availability availability() const;
    // Blocks for one snapshot while live; nothing when not live, when the
    // last snapshot is under 0.5 s old, or when the snapshot fails.
    std::optional<PowerSnapshot> readPower();
    // Any thread, returns at once: the next snapshot is a baseline.
    void resetBaseline();
    // The channels and date of the last successful snapshot.
    EnergyChannelAssessment assessment() const;

    // For tests.
    bool isProbing() const;

private:
    std::uint64_t uptimeNanoseconds() const;
    // Runs on the queue, after a probe's wait when one is waiting: nothing
    // else runs on the queue in between, as with a sleep.
    void onQueue(std::function<void()> fn);
    void finishProbe(bool firstSucceeded);
    std::optional<PowerSnapshot> takeSnapshot();

    Executor& runtime_;
    platform::IOReport* ioreport_;

    mutable std::mutex stateLock_;
    Availability state_ = Availability::unknown;
    bool probing_ = false;
    std::uint64_t nextProbe_ = 0;
    std::vector<PowerChannelReading> assessment_;
    std::optional<WallTime> assessmentAt_;

    // Queue-owned.
    int failures_ = 0;
    std::unique_ptr<IOReportInventoryReader> reader_;
    EnergyDeltaCalculator calculator_;
    std::optional<std::uint64_t> lastUptime_;

    std::mutex holdLock_;
    bool holding_ = false;
    std::deque<std::function<void()>> held_;

    Lifetime lifetime_;
    // Last, so that it drains and stops before anything it uses goes.
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace kelvara::app
