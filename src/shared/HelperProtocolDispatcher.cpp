/*
 * Maps each selector string to a type-erased entry. An entry decodes the JSON arguments into the
 * method's parameter types, calls the method on the exported object, and hands it a reply that
 * encodes the reply's values back to JSON. The map is built on first use through a function-local
 * static, so concurrent first dispatches initialise it only once. It pairs kHelperSelectors[i]
 * with the i-th entry, so both lists must follow HelperProtocol's declaration order.
 */
#include "shared/HelperProtocolDispatcher.h"

#include <atomic>
#include <map>
#include <memory>

#include "shared/HelperProtocolWire.h"

namespace kelvara::shared {

namespace {

using WireReply = std::function<void(nlohmann::json)>;
using Entry = std::function<bool(HelperProtocol&, const nlohmann::json&, WireReply)>;

// Only the std::function specialization below is defined, so a reply parameter of any other type
// fails to compile.
template <class ReplyFn>
struct ReplyEncoder;

template <class... R>
struct ReplyEncoder<std::function<void(R...)>> {
    static std::function<void(R...)> make(WireReply wire) {
        // All copies of the returned function share this flag, so copies that the object keeps
        // count as the same reply. exchange lets exactly one caller through, even across threads.
        auto once = std::make_shared<std::atomic<bool>>(false);
        return [wire = std::move(wire), once](R... values) {
            if (once->exchange(true)) return;
            wire(wire::encodeValues(values...));
        };
    }
};

template <class ReplyFn, class... P, std::size_t... I>
Entry entryAt(void (HelperProtocol::*method)(P...), std::index_sequence<I...>) {
    using Params = std::tuple<P...>;
    return [method](HelperProtocol& object, const nlohmann::json& args, WireReply reply) {
        // decay strips const and references, so a const std::string& parameter is decoded into a
        // std::string that the call then binds to.
        auto values = wire::decodeValues<std::decay_t<std::tuple_element_t<I, Params>>...>(args);
        // When decoding fails, the method is not called and the reply is dropped, so dispatch
        // returns false.
        if (!values) return false;
        (object.*method)(std::get<I>(std::move(*values))..., ReplyEncoder<ReplyFn>::make(std::move(reply)));
        return true;
    };
}

// The last parameter of every method is its reply; the others are the
// arguments that travel.
template <class... P>
Entry entry(void (HelperProtocol::*method)(P...)) {
    using ReplyFn = std::decay_t<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>;
    // For example, writeSMCKey has P = (const std::string&, const HelperData&, FlagTextReply).
    // ReplyFn becomes FlagTextReply and the index sequence is 0, 1, so two values are decoded from
    // args.
    return entryAt<ReplyFn>(method, std::make_index_sequence<sizeof...(P) - 1>{});
}

const std::map<std::string, Entry>& table() {
    static const std::map<std::string, Entry> entries = [] {
        using H = HelperProtocol;
        const Entry list[29] = {
            entry(&H::pingWithReply),
            entry(&H::getHelperVersionWithReply),
            entry(&H::getBatteryDataWithReply),
            entry(&H::enableChargingWithReply),
            entry(&H::disableChargingWithReply),
            entry(&H::enableDischargeWithReply),
            entry(&H::disableDischargeWithReply),
            entry(&H::readSMCKey),
            entry(&H::writeSMCKey),
            entry(&H::enableLowPowerModeWithReply),
            entry(&H::disableLowPowerModeWithReply),
            entry(&H::uninstallHelperWithReply),
            entry(&H::setMagSafeLEDMode),
            entry(&H::configureSleepBehaviorWithStopChargingOnSleep),
            entry(&H::getSleepPreventionStatusWithReply),
            entry(&H::getChargingStateWithReply),
            entry(&H::getLowPowerModeStatusWithReply),
            entry(&H::setLowPowerMode),
            entry(&H::getLowPowerModeSettingsWithReply),
            entry(&H::setNativeChargeLimit),
            entry(&H::clearNativeChargeLimitWithReply),
            entry(&H::getNativeChargeLimitWithReply),
            entry(&H::setSystemSmartCharging),
            entry(&H::getSystemSmartChargingStateWithReply),
            entry(&H::readInstantPowerTelemetryWithReply),
            entry(&H::postDarwinNotification),
            entry(&H::setClamshellSleepDisabled),
            entry(&H::getClamshellSleepDisabledWithReply),
            entry(&H::restoreOriginalSMCValuesWithReply),
        };
        std::map<std::string, Entry> m;
        // emplace keeps the first entry for a key, so a repeated selector string would silently
        // shadow the later method.
        for (std::size_t i = 0; i < 29; ++i) m.emplace(kHelperSelectors[i], list[i]);
        return m;
    }();
    return entries;
}

}  // namespace

bool HelperProtocolDispatcher::dispatch(const std::string& selector, const nlohmann::json& args,
                                        std::function<void(nlohmann::json)> reply) const {
    auto it = table().find(selector);
    // A null reply is refused before any decoding, so an object method is never handed a reply
    // that cannot reach the wire.
    if (it == table().end() || !reply) return false;
    return it->second(object_, args, std::move(reply));
}

}  // namespace kelvara::shared
