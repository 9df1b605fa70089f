/*
 * Produces the published BatteryStatus. Timed refreshes read the registry on a serial queue, add
 * cached instant power and Type-C ports through the Shared block, and post the result back to the
 * main executor. There finishRefresh drops the result if a synchronous refreshNow has run since,
 * and otherwise adds the power breakdown and the battery-supplying decision and publishes.
 * Publishing is held back during a quiet presentation transition and stores only a snapshot that
 * differs, recording a level sample with each change. System and application events switch the
 * refresh timer between a fast and a slow interval and track sleep.
 */
#include "app/model/BatteryService.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/model/BatteryRegistryReader.h"
#include "base/Log.h"

namespace kelvara::app {

namespace {

std::atomic<BatteryService*> g_sharedBatteryService{nullptr};

// Nothing recorded counts as old. The comparison is inclusive, so a sample exactly 5 s old with a
// 5 s limit is old.
bool olderThan(const std::optional<MonoTime>& at, MonoTime now, double secondsAgo) {
    return !at || now - *at >= std::chrono::duration_cast<MonoTime::duration>(seconds(secondsAgo));
}

}  // namespace

// Reached from the main thread and from both queues. Every queued read captures it by shared_ptr,
// so it stays alive while a read is running.
struct BatteryService::Shared {
    platform::IOKit* iokit;
    const Clock* clock;
    std::function<std::vector<TypeCPortInfo>()> readPorts;

    std::mutex instantPowerLock;
    std::optional<std::pair<InstantPower, MonoTime>> lastInstantPower;

    std::mutex typeCPortLock;
    std::optional<MonoTime> lastTypeCPortReadAt;
    std::vector<TypeCPortInfo> lastTypeCPorts;
    std::optional<MonoTime> lastTypeCPortNonEmptyAt;
    bool forceTypeCPortRefresh = false;

    // The last instant reading while it is under 5 s old.
    std::optional<InstantPower> freshInstantPower() {
        std::lock_guard lock(instantPowerLock);
        if (!lastInstantPower || olderThan(lastInstantPower->second, clock->monoNow(), kInstantSampleLifetime)) {
            return std::nullopt;
        }
        return lastInstantPower->first;
    }

    // Ports are a registry walk: read at most every 5 s unless forced, and
    // bridge a brief empty read with the last non-empty list.
    void attachTypeCPorts(BatteryStatus& status) {
        bool forced = false;
        std::optional<MonoTime> readAt;
        std::vector<TypeCPortInfo> cached;
        {
            std::lock_guard lock(typeCPortLock);
            // The force flag is cleared as it is read, so one panel opening forces one fresh walk.
            forced = std::exchange(forceTypeCPortRefresh, false);
            readAt = lastTypeCPortReadAt;
            cached = lastTypeCPorts;
        }
        // Within kPortCacheAge of the last walk, the cached list is reused without walking the
        // registry.
        if (!forced && !olderThan(readAt, clock->monoNow(), kPortCacheAge)) {
            status.typeCPorts = std::move(cached);
            return;
        }
        std::vector<TypeCPortInfo> ports = readPorts ? readPorts() : std::vector<TypeCPortInfo>{};
        std::lock_guard lock(typeCPortLock);
        const MonoTime now = clock->monoNow();
        lastTypeCPortReadAt = now;
        if (!ports.empty()) {
            lastTypeCPorts = ports;
            lastTypeCPortNonEmptyAt = now;
            status.typeCPorts = std::move(ports);
        } else if (!lastTypeCPorts.empty() && !olderThan(lastTypeCPortNonEmptyAt, now, kEmptyPortGrace)) {
            status.typeCPorts = lastTypeCPorts;
        } else {
            lastTypeCPorts.clear();
            status.typeCPorts.clear();
        }
    }
};

BatteryService::BatteryService(Executor& main, platform::Platform& platform,
                               platform::ApplicationEvents* applicationEvents,
                               std::shared_ptr<SettingsManager> settings, Hooks hooks)
    : main_(main),
      iokit_(platform.iokit()),
      settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      shared_(std::make_shared<Shared>()),
      updateTimer_(main),
      instantTimer_(main) {
    // An empty snapshot is published first, so status holds a value before any read completes.
    BatteryStatus initial;
    initial.timestamp = main_.wallNow();
    status.set(std::move(initial));

    shared_->iokit = &iokit_;
    shared_->clock = &main_.clock();
    shared_->readPorts = hooks_.readPorts;
    // With hooks_.queueExecutor set, both serial queues run on it; otherwise each is made from its
    // label alone.
    auto makeQueue = [this](const char* label) {
        return hooks_.queueExecutor ? std::make_unique<SerialQueue>(label, *hooks_.queueExecutor)
                                    : std::make_unique<SerialQueue>(label);
    };
    updateQueue_ = makeQueue("com.kelvara.app.battery");
    telemetryQueue_ = makeQueue("com.kelvara.app.instant-power");

    // An injected settings manager wins, then the app instance, then the shared one.
    if (!settings_) settings_ = SettingsManager::appInstance();
    if (!settings_) settings_ = SettingsManager::shared();

    loadLevelHistory();
    refresh();

    BatteryService* none = nullptr;
    g_sharedBatteryService.compare_exchange_strong(none, this);

    observers_.push_back(platform.systemEvents().observe(
        main_, weakCapture(this, lifetime_, [](BatteryService& self, platform::SystemEvent e) {
            self.handleSystemEvent(e);
        })));
    if (applicationEvents) {
        observers_.push_back(applicationEvents->observe(
            main_, weakCapture(this, lifetime_, [](BatteryService& self, platform::ApplicationEvent e) {
                self.handleApplicationEvent(e);
            })));
    }

    // Delivered on a later turn of the main loop, once the store holds the
    // new value.
    preferenceSubscription_ = settings_->useHardwareBatteryPercentage.observeChanges(
        weakCapture(this, lifetime_, [](BatteryService& self, const bool&) {
            self.main_.post(weakCapture(&self, self.lifetime_, [](BatteryService& s) { s.refreshNow(); }));
        }));
}

BatteryService::~BatteryService() {
    if (quietWatchdog_) main_.cancel(*quietWatchdog_);
    BatteryService* self = this;
    g_sharedBatteryService.compare_exchange_strong(self, nullptr);
}

BatteryService* BatteryService::shared() { return g_sharedBatteryService.load(); }

void BatteryService::start() {
    updateTimer_.stop();
    // Sleeping or idle uses the slow interval; start() is called again on each of these changes to
    // switch between the two.
    const double interval = (isSystemSleeping_ || isIdle()) ? kSlowRefreshInterval : kRefreshInterval;
    updateTimer_.start(seconds(interval), true, weakCapture(this, lifetime_, [](BatteryService& s) { s.refresh(); }));
    if (!instantTimer_.isActive()) updateInstantTimer();
}

void BatteryService::stop() { updateTimer_.stop(); }

std::optional<Duration> BatteryService::refreshTimerInterval() const {
    if (!updateTimer_.isActive()) return std::nullopt;
    return updateTimer_.interval();
}

void BatteryService::refresh() { refreshBatteryStatus(); }

void BatteryService::refreshBatteryStatus() {
    // The preference is read here, on the main thread, not on the queue.
    const bool useHardware = settings_->useHardwareBatteryPercentage.get();
    // The generation when the read is queued. A refreshNow in between bumps syncGeneration_, so
    // finishRefresh discards this read when it arrives.
    const std::uint64_t generation = syncGeneration_;
    Executor* main = &main_;
    auto done = weakCapture(this, lifetime_, [generation](BatteryService& self, ReadResult& result) {
        self.finishRefresh(std::move(result), generation);
    });
    updateQueue_->async([shared = shared_, main, useHardware, done]() mutable {
        ReadResult result;
        result.readAt = shared->clock->monoNow();
        const WallTime now = shared->clock->wallNow();
        auto read = BatteryRegistryReader::readFromIOKit(*shared->iokit, useHardware, now);
        result.readSucceeded = read.has_value();
        if (read) result.snapshot = std::move(*read);
        // Registry power is kept before fresh instant figures may overwrite the snapshot's live
        // fields.
        if (result.snapshot.hasLivePowerTelemetry) result.registryPower = result.snapshot;
        BatteryStatus& s = result.snapshot;
        // Amperage in mA times voltage in V, over 1000, gives watts; e.g. -1500 mA at 12.6 V is
        // -18.9 W.
        s.power = static_cast<double>(s.amperage) * s.voltage / 1000.0;
        if (auto sample = shared->freshInstantPower()) patchWithInstantPower(s, *sample);
        shared->attachTypeCPorts(s);
        s.timestamp = shared->clock->wallNow();
        // done holds only a weak capture, so a result that arrives after the service is gone is
        // dropped.
        main->post([done, result = std::move(result)]() mutable { done(result); });
    });
}

bool BatteryService::acceptRead(bool succeeded) {
    if (succeeded) {
        hadGoodRead_ = true;
        readFailureLogged_ = false;
        return true;
    }
    // Before any good read there is nothing better than the empty snapshot
    // (a Mac without a battery shows one); after it, a passing failure must
    // not publish an empty battery to the charge engine.
    if (!hadGoodRead_) return true;
    if (!readFailureLogged_) {
        Log::write("BatteryService", "读取电池注册表失败，保留上次的电池状态");
        readFailureLogged_ = true;
    }
    return false;
}

void BatteryService::finishRefresh(ReadResult result, std::uint64_t generation) {
    if (generation != syncGeneration_) return;  // a synchronous read has published newer figures
    if (!acceptRead(result.readSucceeded)) return;
    latestRegistryPower_ = std::move(result.registryPower);
    latestRegistryPowerAt_ = result.readAt;
    applyPowerBreakdown(result.snapshot);
    applyBatterySupplyingDecision(result.snapshot);
    publish(std::move(result.snapshot));
}

void BatteryService::refreshNow() {
    ++syncGeneration_;
    const WallTime now = main_.wallNow();
    auto read = BatteryRegistryReader::readFromIOKit(iokit_, settings_->useHardwareBatteryPercentage.get(), now);
    if (!acceptRead(read.has_value())) return;
    BatteryStatus s = read ? std::move(*read) : BatteryStatus{};
    latestRegistryPower_ = s.hasLivePowerTelemetry ? std::optional<BatteryStatus>(s) : std::nullopt;
    latestRegistryPowerAt_ = main_.now();
    s.power = static_cast<double>(s.amperage) * s.voltage / 1000.0;
    s.timestamp = now;
    shared_->attachTypeCPorts(s);
    applyPowerBreakdown(s);
    applyBatterySupplyingDecision(s);
    publish(std::move(s));
}

void BatteryService::storeInstantPower(const InstantPower& sample) {
    std::lock_guard lock(shared_->instantPowerLock);
    // Stamped on arrival, so freshInstantPower can expire the sample after kInstantSampleLifetime.
    shared_->lastInstantPower = std::make_pair(sample, main_.now());
}

void BatteryService::patchWithInstantPower(BatteryStatus& s, const InstantPower& p) {
    s.adapterInputPower = p.adapter;
    s.batteryChargePower = p.battery;
    // Above 0.05 W of input, the load is input minus charge power, floored at 0; otherwise the
    // battery alone feeds the system. Example: 60 W in while charging at 20 W gives 40 W; 0 W in
    // with -12 W battery gives 12 W.
    s.systemLoadPower = p.adapter > 0.05 ? std::max(p.adapter - p.battery, 0.0) : std::abs(p.battery);
    if (p.volts > 0) s.adapterVoltage = p.volts;
    if (p.amps > 0) s.adapterCurrent = p.amps;
    s.hasLivePowerTelemetry = true;
}

void BatteryService::applyPowerBreakdown(BatteryStatus& s) {
    // The negated comparison also skips a NaN load.
    if (!hooks_.energy || !s.hasLivePowerTelemetry || !(s.systemLoadPower > kBreakdownMinimumLoad)) return;
    auto breakdown = hooks_.energy->currentBreakdown(s.systemLoadPower);
    if (!breakdown) return;
    std::optional<EnergyChannelAssessment> assessment;
    // The assessment is fetched at most once, and only when the breakdown lacks channels or a
    // channel time.
    auto lastAssessment = [&]() -> const EnergyChannelAssessment& {
        if (!assessment) assessment = hooks_.energy->assessment();
        return *assessment;
    };
    s.powerChannels = !breakdown->channels.empty() ? breakdown->channels : lastAssessment().channels;
    s.powerChannelsSampleAt = breakdown->channelsSampledAt ? breakdown->channelsSampledAt : lastAssessment().at;
    s.displayPower = breakdown->display;
    s.socPower = breakdown->soc;
    s.hasSoCPower = breakdown->soc > 0;
    s.usbPower = breakdown->usb;
    s.otherPower = breakdown->other;
    s.hasDisplayPower = breakdown->hasDisplay;
    s.hasUSBPower = breakdown->hasUSB;
    s.hasPowerBreakdown = breakdown->hasAvailableComponents;
    s.powerBreakdownIsEstimated = breakdown->isEstimated;
    s.powerBreakdownSampleAt = breakdown->sampledAt;
}

// Unplugged counts as supplying at once. Plugged in, the figure must stay below
// kSupplyingEnterWatts for kSupplyingSamples refreshes in a row before the battery counts as
// supplying, and then it stays so until the figure exceeds kSupplyingLeaveWatts. Charging above
// the entry threshold, or a non-finite figure, resets the count.
void BatteryService::applyBatterySupplyingDecision(BatteryStatus& s) {
    auto settle = [&](bool stable, bool flag) {
        isBatterySupplyingStable_ = stable;
        batterySupplyingCandidateCount_ = 0;
        s.isBatterySupplyingSystem = flag;
    };
    if (!s.isPluggedIn) return settle(true, true);
    // Live charge power is preferred over amperage times voltage.
    const double x = s.hasLivePowerTelemetry ? s.batteryChargePower : s.power;
    if (!std::isfinite(x)) return settle(false, false);
    if (s.isCharging && x > kSupplyingEnterWatts) return settle(false, false);
    if (isBatterySupplyingStable_) {
        if (x > kSupplyingLeaveWatts) return settle(false, false);
        s.isBatterySupplyingSystem = true;
        return;
    }
    if (!(x < kSupplyingEnterWatts)) return settle(false, false);
    // The count is a member, so it carries across refreshes until settle resets it.
    if (++batterySupplyingCandidateCount_ < kSupplyingSamples) {
        s.isBatterySupplyingSystem = false;
        return;
    }
    settle(true, true);
}

void BatteryService::publish(BatteryStatus snapshot) {
    // While quiet, only the newest snapshot is kept, replacing any deferred one.
    if (isPresentationQuiet_) {
        deferredStatus_ = std::move(snapshot);
        return;
    }
    publishIfDifferent(std::move(snapshot));
}

void BatteryService::publishIfDifferent(BatteryStatus snapshot) {
    // An equal snapshot is neither stored nor recorded, so an unchanged battery adds no level
    // sample.
    if (!status.get().isDifferent(snapshot)) return;
    status.set(std::move(snapshot));
    recordLevelSample();
}

void BatteryService::beginPresentationTransition() {
    // A second begin keeps the first watchdog, so quiet ends at most kQuietWatchdog seconds after
    // it began even if end is never called.
    if (isPresentationQuiet_) return;
    isPresentationQuiet_ = true;
    quietWatchdog_ = main_.postAfter(seconds(kQuietWatchdog), weakCapture(this, lifetime_, [](BatteryService& s) {
                                         s.endPresentationTransition();
                                     }));
}

void BatteryService::endPresentationTransition() {
    // The watchdog is cancelled even when quiet has already ended.
    if (quietWatchdog_) {
        main_.cancel(*quietWatchdog_);
        quietWatchdog_.reset();
    }
    if (!isPresentationQuiet_) return;
    isPresentationQuiet_ = false;
    if (deferredStatus_) {
        BatteryStatus deferred = std::move(*deferredStatus_);
        deferredStatus_.reset();
        publishIfDifferent(std::move(deferred));
    }
}

void BatteryService::setPanelOpen(bool open) {
    if (open) {
        {
            std::lock_guard lock(shared_->typeCPortLock);
            shared_->forceTypeCPortRefresh = true;
        }
        refreshNow();
    }
    if (open == isPanelOpen_) return;
    isPanelOpen_ = open;
    // While asleep the timer stays stopped; DidWake restarts it.
    if (!isSystemSleeping_) start();
    updateInstantTimer();
    if (open) fetchInstantPowerTelemetry();
}

void BatteryService::handleSystemEvent(platform::SystemEvent event) {
    switch (event) {
        case platform::SystemEvent::PowerSourceChanged:
            refresh();
            break;
        case platform::SystemEvent::WillSleep:
            isSystemSleeping_ = true;
            updateTimer_.stop();
            instantTimer_.stop();
            break;
        case platform::SystemEvent::DidWake:
            // No energy delta may span the sleep.
            if (hooks_.energy) hooks_.energy->resetBaseline();
            isSystemSleeping_ = false;
            refresh();
            start();
            updateInstantTimer();
            break;
        case platform::SystemEvent::LidClosed:
        case platform::SystemEvent::LidOpened:
        case platform::SystemEvent::PowerStateChanged:
        case platform::SystemEvent::ClockChanged:
            break;
    }
}

void BatteryService::handleApplicationEvent(platform::ApplicationEvent event) {
    if (event == platform::ApplicationEvent::DidBecomeActive) {
        isAppActive_ = true;
        refresh();
    } else {
        // Any other application event counts as becoming inactive.
        isAppActive_ = false;
    }
    if (!isSystemSleeping_) start();
    updateInstantTimer();
}

}  // namespace kelvara::app
