// Instant power while someone can see the figures: once a second a direct
// SMC reading, or the helper's when that gives nothing, merged into the
// published status and run through the display pipeline.
#include "app/model/BatteryService.h"

namespace kelvara::app {

using Telemetry = InstantPowerReader::Telemetry;

void BatteryService::updateInstantTimer() {
    instantTimer_.stop();
    if (isIdle() || isSystemSleeping_) return;
    instantTimer_.start(seconds(kInstantInterval), true,
                        weakCapture(this, lifetime_, [](BatteryService& s) { s.fetchInstantPowerTelemetry(); }));
}

// A request is answered by its reading and, 2 s later, by its time-out;
// both are dropped once a newer request has been made.
void BatteryService::fetchInstantPowerTelemetry() {
    if (isIdle()) return;
    const std::int64_t token = ++instantReadToken_;
    const bool wasPluggedIn = status.get().isPluggedIn;
    InstantDelivery deliver = weakCapture(this, lifetime_, [token, wasPluggedIn](BatteryService& self,
                                                                                std::optional<Telemetry> reading) {
        self.handleInstantDelivery(token, wasPluggedIn, std::move(reading));
    });
    main_.postAfter(seconds(kInstantRequestTimeout), [deliver] { deliver(std::nullopt); });

    Executor* main = &main_;
    auto fallback =
        weakCapture(this, lifetime_, [deliver](BatteryService& self) { self.askHelperForInstantPower(deliver); });
    telemetryQueue_->async([read = hooks_.readInstantPower, main, deliver, fallback] {
        std::optional<Telemetry> reading = read ? read() : std::nullopt;
        if (reading) {
            main->post([deliver, reading] { deliver(reading); });
        } else {
            main->post(fallback);
        }
    });
}

void BatteryService::askHelperForInstantPower(InstantDelivery deliver) {
    Executor* main = &main_;
    if (!hooks_.readHelperInstantPower) {
        main->post([deliver] { deliver(std::nullopt); });
        return;
    }
    hooks_.readHelperInstantPower([main, deliver](double watts, double volts, double amps, double battery, bool ok) {
        std::optional<Telemetry> reading;
        if (ok) reading = Telemetry{watts, volts, amps, battery};
        main->post([deliver, reading] { deliver(reading); });
    });
}

void BatteryService::handleInstantDelivery(std::int64_t token, bool wasPluggedIn, std::optional<Telemetry> reading) {
    if (token != instantReadToken_) return;
    // Figures taken in the other plug state would be shown against it.
    if (status.get().isPluggedIn != wasPluggedIn) {
        updatePowerDisplay(std::nullopt, status.get());
        return;
    }
    if (!reading) {
        std::optional<BatteryStatus> sample;
        if (latestRegistryPower_ && latestRegistryPower_->powerSampleAt && latestRegistryPowerAt_ &&
            main_.now() - *latestRegistryPowerAt_ <=
                std::chrono::duration_cast<MonoTime::duration>(seconds(kRegistryPowerStandIn))) {
            sample = *latestRegistryPower_;
            applyPowerBreakdown(*sample);
        }
        updatePowerDisplay(sample, status.get());
        return;
    }
    mergeInstantPower(reading->dcInWatts, reading->dcInVolts, reading->dcInAmps, reading->batteryWatts);
}

// Patches the last published snapshot, not a fresh registry read: its
// time stamp, level and flags stay those of the last publication.
void BatteryService::mergeInstantPower(double adapter, double volts, double amps, double battery) {
    const InstantPower sample{adapter, volts, amps, battery};
    storeInstantPower(sample);
    BatteryStatus s = status.get();
    patchWithInstantPower(s, sample);
    s.powerSampleAt = main_.wallNow();
    applyPowerBreakdown(s);
    applyBatterySupplyingDecision(s);
    updatePowerDisplay(s, s);
    publish(std::move(s));
}

void BatteryService::updatePowerDisplay(const std::optional<BatteryStatus>& sample, const BatteryStatus& context) {
    powerDisplay.set(displayPipeline_.update(sample, context, main_.wallNow(), main_.now()));
}

}  // namespace kelvara::app
