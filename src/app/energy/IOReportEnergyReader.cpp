/*
 * Keeps availability, probe timing and the last channel assessment under one lock so any thread
 * can read them, while snapshots, the delta calculator and the failure count live on the serial
 * queue. A probe resets the calculator and takes a baseline snapshot. It then waits on a delayed
 * task of the runtime rather than on the queue, and judges a second snapshot. While a probe is
 * out, work sent through onQueue is parked and replayed in order once the verdict is stored.
 * readPower takes snapshots synchronously on the queue, and takeSnapshot turns each one into
 * classified channels and summed watts.
 */
#include "app/energy/IOReportEnergyReader.h"

#include <chrono>

#include "app/energy/PowerChannelClassifier.h"

namespace kelvara::app {

namespace {

std::mutex g_ioreportReaderMutex;
std::shared_ptr<IOReportEnergyReader> g_ioreportReader;

// Truncates toward zero: 1.2 s becomes 1,200,000,000 ns and 0.5 s becomes 500,000,000 ns.
std::uint64_t nanoseconds(double seconds) { return static_cast<std::uint64_t>(seconds * 1e9); }

}  // namespace

IOReportEnergyReader::IOReportEnergyReader(Executor& runtime, platform::IOReport* ioreport, Executor* queueExecutor)
    : runtime_(runtime),
      ioreport_(ioreport),
      reader_(std::make_unique<IOReportInventoryReader>(ioreport)),
      queue_(queueExecutor ? std::make_unique<SerialQueue>("IOReportEnergyReader", *queueExecutor)
                           : std::make_unique<SerialQueue>("IOReportEnergyReader")) {}

// Destroys the queue first, so its pending tasks finish while the calculator, reader and locks
// they use still exist.
IOReportEnergyReader::~IOReportEnergyReader() { queue_.reset(); }

std::shared_ptr<IOReportEnergyReader> IOReportEnergyReader::shared() {
    std::lock_guard lock(g_ioreportReaderMutex);
    return g_ioreportReader;
}

void IOReportEnergyReader::setShared(std::shared_ptr<IOReportEnergyReader> reader) {
    std::lock_guard lock(g_ioreportReaderMutex);
    g_ioreportReader = std::move(reader);
}

std::uint64_t IOReportEnergyReader::uptimeNanoseconds() const {
    const auto since = runtime_.now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

IOReportEnergyReader::Availability IOReportEnergyReader::availability() const {
    std::lock_guard lock(stateLock_);
    return state_;
}

bool IOReportEnergyReader::isProbing() const {
    std::lock_guard lock(stateLock_);
    return probing_;
}

EnergyChannelAssessment IOReportEnergyReader::assessment() const {
    std::lock_guard lock(stateLock_);
    return {assessment_, assessmentAt_};
}

// holding_ is checked and the task queued under the same lock. A task therefore either joins held_
// before finishProbe swaps it out, or reaches the queue once finishProbe is already running, so it
// always runs after the held tasks.
void IOReportEnergyReader::onQueue(std::function<void()> fn) {
    {
        std::lock_guard lock(holdLock_);
        if (holding_) {
            held_.push_back(std::move(fn));
            return;
        }
    }
    queue_->async(std::move(fn));
}

void IOReportEnergyReader::startProbeIfNeeded() {
    {
        std::lock_guard lock(stateLock_);
        const auto now = uptimeNanoseconds();
        // nextProbe_ starts at 0, so the first call probes at once; afterwards a reader that is
        // not live probes again only 30 s after the last verdict. Setting probing_ under the same
        // lock keeps a concurrent call from starting a second probe.
        if (state_ == Availability::live || probing_ || now < nextProbe_) return;
        probing_ = true;
    }
    // The probe holds the queue through its wait: what is asked of the
    // queue meanwhile runs after the second snapshot, as behind a sleep.
    {
        std::lock_guard lock(holdLock_);
        holding_ = true;
    }
    queue_->async([this] {
        // A fresh calculator makes this first snapshot a baseline, so the second snapshot's deltas
        // span only the probe's wait.
        calculator_ = EnergyDeltaCalculator{};
        lastUptime_.reset();
        const bool firstSucceeded = takeSnapshot().has_value();
        runtime_.postAfter(seconds(kProbeWait), [this, alive = lifetime_.weak(), firstSucceeded] {
            // If the reader was destroyed during the 1.2 s wait, the expired lifetime keeps the
            // callback from touching it.
            if (alive.expired()) return;
            queue_->async([this, firstSucceeded] { finishProbe(firstSucceeded); });
        });
    });
}

void IOReportEnergyReader::finishProbe(bool firstSucceeded) {
    auto second = takeSnapshot();
    bool anyFresh = false;
    if (second) {
        for (const auto& r : second->channels) anyFresh = anyFresh || r.state == PowerChannelState::fresh;
    }
    {
        std::lock_guard lock(stateLock_);
        // Live needs a second snapshot with at least one fresh channel, and unsupported needs both
        // snapshots to have failed. Any other mix is dead, such as two successful snapshots with
        // no fresh channel.
        if (second && anyFresh) {
            state_ = Availability::live;
        } else if (!second && !firstSucceeded) {
            state_ = Availability::unsupported;
        } else {
            state_ = Availability::dead;
        }
        probing_ = false;
        nextProbe_ = uptimeNanoseconds() + nanoseconds(kProbeSpacing);
    }
    std::deque<std::function<void()>> held;
    {
        std::lock_guard lock(holdLock_);
        holding_ = false;
        held.swap(held_);
    }
    for (auto& fn : held) fn();
}

std::optional<IOReportEnergyReader::PowerSnapshot> IOReportEnergyReader::readPower() {
    // The state is never live while a probe runs, so this returns before touching the queue and
    // never waits behind the probe's hold.
    if (availability() != Availability::live) return std::nullopt;
    std::optional<PowerSnapshot> result;
    queue_->sync([&] {
        const auto now = uptimeNanoseconds();
        // Example: a last snapshot at 10.0 s and now 10.3 s give 0.3 s, under 0.5 s, so result
        // stays empty; a clock that did not move forward does not skip.
        if (lastUptime_ && now > *lastUptime_ && now - *lastUptime_ < nanoseconds(kReadSpacing)) return;
        result = takeSnapshot();
    });
    return result;
}

void IOReportEnergyReader::resetBaseline() {
    onQueue([this] {
        calculator_ = EnergyDeltaCalculator{};
        lastUptime_.reset();
        std::lock_guard lock(stateLock_);
        assessment_.clear();
        assessmentAt_.reset();
    });
}

std::optional<IOReportEnergyReader::PowerSnapshot> IOReportEnergyReader::takeSnapshot() {
    auto snapshot = reader_->snapshot(kGroup);
    if (snapshot.error) {
        // failures_ resets only on success. The third consecutive failure and each one after it
        // replace the inventory reader, which then reopens the library and resubscribes, and push
        // the next probe 30 s out.
        ++failures_;
        if (failures_ >= kFailureLimit) {
            reader_ = std::make_unique<IOReportInventoryReader>(ioreport_);
            calculator_ = EnergyDeltaCalculator{};
            lastUptime_.reset();
            std::lock_guard lock(stateLock_);
            state_ = Availability::dead;
            nextProbe_ = uptimeNanoseconds() + nanoseconds(kProbeSpacing);
        }
        return std::nullopt;
    }
    failures_ = 0;
    const auto now = uptimeNanoseconds();
    auto deltas = calculator_.update(snapshot.rows, now);
    lastUptime_ = now;

    std::vector<PowerChannelEvidence> evidence;
    evidence.reserve(snapshot.rows.size());
    // Pairs the i-th row with the i-th delta and stops at the end of the shorter list.
    for (std::size_t i = 0; i < snapshot.rows.size() && i < deltas.size(); ++i) {
        const auto& row = snapshot.rows[i];
        evidence.push_back({row.identity(), row.name, row.unit, deltas[i].watts, deltas[i].status});
    }
    PowerSnapshot power;
    power.channels = PowerChannelClassifier::classify(evidence);
    power.sampledAt = runtime_.wallNow();
    {
        // Stored under the lock so that assessment() on another thread sees the channels and their
        // date together.
        std::lock_guard lock(stateLock_);
        assessment_ = power.channels;
        assessmentAt_ = power.sampledAt;
    }
    using C = PowerChannelCategory;
    // Only channels the classifier marked included and fresh count, so a snapshot of baselines
    // gives 0 W everywhere and both has-flags false.
    power.display = PowerChannelClassifier::watts(power.channels, {C::display});
    power.usb = PowerChannelClassifier::watts(power.channels, {C::peripheral});
    power.soc = PowerChannelClassifier::watts(power.channels, {C::cpu, C::gpu, C::ane, C::memory});
    power.other = 0;
    power.hasDisplay = power.display > 0;
    power.hasUSB = power.usb > 0;
    return power;
}

}  // namespace kelvara::app
