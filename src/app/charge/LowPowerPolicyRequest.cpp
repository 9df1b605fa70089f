#include "app/charge/LowPowerPolicyRequest.h"

#include "app/charge/ChargeService.h"

namespace kelvara::app {

namespace {

// The sequence's own state, held by its subscriptions to the engine. It ends
// with the engine too: the engine's signals let their observers go.
struct Sequence {
    ChargeService& engine;
    bool adapterOn;
    LowPowerPolicyRequest::BatterySideAnswered batteryAnswered;
    bool replied = false;
    Subscription updating;
    Subscription message;

    void end() {
        updating.reset();
        message.reset();
    }
};

}  // namespace

LowPowerSwitches LowPowerPolicyRequest::switches(LowPowerModePolicy policy) {
    using P = LowPowerModePolicy;
    return {policy == P::alwaysOn || policy == P::batteryOnly, policy == P::alwaysOn || policy == P::adapterOnly};
}

LowPowerModePolicy LowPowerPolicyRequest::policy(LowPowerSwitches s) {
    using P = LowPowerModePolicy;
    if (s.battery && s.adapter) return P::alwaysOn;
    if (s.battery) return P::batteryOnly;
    if (s.adapter) return P::adapterOnly;
    return P::alwaysOff;
}

void LowPowerPolicyRequest::send(ChargeService& engine, LowPowerModePolicy policy,
                                 BatterySideAnswered batteryAnswered) {
    const auto wanted = switches(policy);
    // The engine would hold a request behind one in flight; this sequence
    // counts that as not sent, as it does without per-source settings.
    if (!engine.lowPowerSettingsAvailable() || engine.isUpdatingLowPowerMode()) {
        if (batteryAnswered) batteryAnswered(false);
        return;
    }
    auto sequence =
        std::make_shared<Sequence>(Sequence{engine, wanted.adapter, std::move(batteryAnswered), false, {}, {}});
    // The reply clears the in-flight flag first and then sets the message:
    // none for a success, the helper's text for a failure.
    sequence->updating = engine.isUpdatingLowPowerMode.observeChanges([sequence](const bool& updating) {
        if (!updating) sequence->replied = true;
    });
    sequence->message =
        engine.lowPowerSettingsMessage.observeChanges([sequence](const std::optional<std::string>& message) {
            if (!sequence->replied) return;
            const bool succeeded = !message.has_value();
            auto answered = std::move(sequence->batteryAnswered);
            sequence->end();
            if (succeeded) sequence->engine.setLowPowerMode(sequence->adapterOn, false);
            if (answered) answered(succeeded);
        });
    engine.setLowPowerMode(wanted.battery, true);
}

}  // namespace kelvara::app
