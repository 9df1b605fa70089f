/*
 * Each protocol method passes its selector, its reply and its travelling arguments to call. call
 * encodes the arguments, hands them to the transport, and decodes the transport's answer into the
 * reply's parameter types. A missing or mismatched answer is replaced by the method's failure
 * values, built with the selector's link-failure text. The index passed to kHelperSelectors must
 * equal the method's position in HelperProtocol, or the request goes out under another method's
 * name.
 */
#include "shared/HelperProtocolProxy.h"

#include <atomic>
#include <memory>

#include "base/Log.h"
#include "shared/HelperProtocolWire.h"

namespace kelvara::shared {

// R is deduced from the reply's function signature and A from the trailing arguments. The
// arguments are encoded in the order they are passed, which must match the helper-side
// declaration.
template <class... R, class... A>
void HelperProtocolProxy::call(const char* selector, std::function<void(R...)> reply, const A&... args) {
    // Copies of the completion share this flag, so if the transport calls done twice, or calls a
    // copy of it, only the first call reaches the reply.
    auto once = std::make_shared<std::atomic<bool>>(false);
    // The selector is copied into a std::string owned by the completion, which the log line and
    // the failure text both use.
    transport_(selector, wire::encodeValues(args...),
               [selector = std::string(selector), reply = std::move(reply), once](std::optional<nlohmann::json> r) {
                   if (once->exchange(true)) return;
                   // decay turns the parameter types into value types. For example,
                   // FlagTextDataReply gives tuple<bool, std::string, HelperData>.
                   std::optional<std::tuple<std::decay_t<R>...>> values;
                   // An empty r means the transport reported a link failure. Only a reply that
                   // arrived but did not decode is logged.
                   if (r) {
                       values = wire::decodeValues<std::decay_t<R>...>(*r);
                       if (!values) Log::writef("XPC", "%s 的回复格式不符，按失败处理", selector.c_str());
                   }
                   // An absent answer and a malformed answer both end here with identical values,
                   // so the caller cannot tell them apart from the reply alone.
                   if (!values) values = wire::failureValues<std::decay_t<R>...>(helperLinkFailureMessage(selector));
                   // A null reply is skipped, but the once flag is already consumed. The tuple is
                   // moved out, one element per reply parameter.
                   if (reply) std::apply(reply, std::move(*values));
               });
}

// Index 0. Each method below uses the index of its own position in HelperProtocol.
void HelperProtocolProxy::pingWithReply(TextReply reply) { call(kHelperSelectors[0], std::move(reply)); }

void HelperProtocolProxy::getHelperVersionWithReply(TextReply reply) { call(kHelperSelectors[1], std::move(reply)); }

void HelperProtocolProxy::getBatteryDataWithReply(TextReply reply) { call(kHelperSelectors[2], std::move(reply)); }

void HelperProtocolProxy::enableChargingWithReply(FlagTextReply reply) { call(kHelperSelectors[3], std::move(reply)); }

void HelperProtocolProxy::disableChargingWithReply(FlagTextReply reply) {
    call(kHelperSelectors[4], std::move(reply));
}

void HelperProtocolProxy::enableDischargeWithReply(FlagTextReply reply) {
    call(kHelperSelectors[5], std::move(reply));
}

void HelperProtocolProxy::disableDischargeWithReply(FlagTextReply reply) {
    call(kHelperSelectors[6], std::move(reply));
}

void HelperProtocolProxy::readSMCKey(const std::string& key, FlagTextDataReply reply) {
    // The key is the single encoded argument.
    call(kHelperSelectors[7], std::move(reply), key);
}

void HelperProtocolProxy::writeSMCKey(const std::string& key, const HelperData& data, FlagTextReply reply) {
    // The key and then the data are encoded in that order, matching "writeSMCKey:data:withReply:".
    call(kHelperSelectors[8], std::move(reply), key, data);
}

void HelperProtocolProxy::enableLowPowerModeWithReply(FlagTextReply reply) {
    call(kHelperSelectors[9], std::move(reply));
}

void HelperProtocolProxy::disableLowPowerModeWithReply(FlagTextReply reply) {
    call(kHelperSelectors[10], std::move(reply));
}

void HelperProtocolProxy::uninstallHelperWithReply(FlagTextReply reply) {
    call(kHelperSelectors[11], std::move(reply));
}

void HelperProtocolProxy::setMagSafeLEDMode(const std::string& mode, FlagTextReply reply) {
    call(kHelperSelectors[12], std::move(reply), mode);
}

void HelperProtocolProxy::configureSleepBehaviorWithStopChargingOnSleep(bool stopChargingOnSleep,
                                                                        bool preventSleepAboveLimit,
                                                                        std::int64_t chargeLimit,
                                                                        FlagTextReply reply) {
    // The three arguments are encoded in the order of the selector's parts.
    call(kHelperSelectors[13], std::move(reply), stopChargingOnSleep, preventSleepAboveLimit, chargeLimit);
}

void HelperProtocolProxy::getSleepPreventionStatusWithReply(FlagReply reply) {
    call(kHelperSelectors[14], std::move(reply));
}

void HelperProtocolProxy::getChargingStateWithReply(FlagFlagTextReply reply) {
    call(kHelperSelectors[15], std::move(reply));
}

void HelperProtocolProxy::getLowPowerModeStatusWithReply(FlagTextReply reply) {
    call(kHelperSelectors[16], std::move(reply));
}

void HelperProtocolProxy::setLowPowerMode(bool enabled, bool onBattery, FlagTextReply reply) {
    call(kHelperSelectors[17], std::move(reply), enabled, onBattery);
}

void HelperProtocolProxy::getLowPowerModeSettingsWithReply(ThreeFlagsTextReply reply) {
    call(kHelperSelectors[18], std::move(reply));
}

void HelperProtocolProxy::setNativeChargeLimit(std::int64_t limit, FlagTextReply reply) {
    call(kHelperSelectors[19], std::move(reply), limit);
}

void HelperProtocolProxy::clearNativeChargeLimitWithReply(FlagTextReply reply) {
    call(kHelperSelectors[20], std::move(reply));
}

void HelperProtocolProxy::getNativeChargeLimitWithReply(IntegerReply reply) {
    call(kHelperSelectors[21], std::move(reply));
}

void HelperProtocolProxy::setSystemSmartCharging(bool enabled, FlagTextReply reply) {
    call(kHelperSelectors[22], std::move(reply), enabled);
}

void HelperProtocolProxy::getSystemSmartChargingStateWithReply(FlagFlagTextReply reply) {
    call(kHelperSelectors[23], std::move(reply));
}

void HelperProtocolProxy::readInstantPowerTelemetryWithReply(TelemetryReply reply) {
    call(kHelperSelectors[24], std::move(reply));
}

void HelperProtocolProxy::postDarwinNotification(const std::string& name, FlagReply reply) {
    call(kHelperSelectors[25], std::move(reply), name);
}

void HelperProtocolProxy::setClamshellSleepDisabled(bool disabled, FlagTextReply reply) {
    call(kHelperSelectors[26], std::move(reply), disabled);
}

void HelperProtocolProxy::getClamshellSleepDisabledWithReply(FlagReply reply) {
    call(kHelperSelectors[27], std::move(reply));
}

void HelperProtocolProxy::restoreOriginalSMCValuesWithReply(IntegerTextReply reply) {
    // Index 28, the last of the 29 selectors.
    call(kHelperSelectors[28], std::move(reply));
}

}  // namespace kelvara::shared
