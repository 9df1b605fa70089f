/*
 * Builds and wires the charge engine. The constructor reads stored settings through readInt,
 * readBool and readDouble, which take only values that convert exactly, and clamps them through
 * the setting ranges. It repairs a stored limit below 80 before the sailing bounds are derived
 * from the lowest limit now allowed. Only after that does it start native control, battery and
 * gauging observation and the helper connection. The first engine built stays registered as the
 * shared one until it is destroyed or released.
 */
#include "app/charge/ChargeService.h"

#include <cmath>
#include <cstdio>

#include "app/charge/ChargeSettingRanges.h"
#include "app/charge/NotificationService.h"
#include "app/charge/XPCClient.h"
#include "app/model/AppleBatteryGaugingMonitor.h"
#include "base/Log.h"
#include "platform/Platform.h"

namespace kelvara::app {

using platform::PropertyValue;
namespace ranges = ChargeSettingRanges;

namespace {

// Set by the first engine constructed while it is null and cleared only by that same engine's
// releaseShared.
ChargeService* g_sharedChargeService = nullptr;

// The application's user notices.
class SystemNotices final : public ChargeNotices {
public:
    void topUpWhileUnplugged() override { NotificationService::shared().topUpWhileUnplugged(); }
    void topUpWhileCalibration() override { NotificationService::shared().topUpWhileCalibration(); }
    void dischargeWhileUnplugged() override { NotificationService::shared().dischargeWhileUnplugged(); }
    // Each notice is forwarded to the application's notification service; the limit is narrowed to
    // int on the way.
    void dischargeCompleted(std::int64_t limit) override {
        NotificationService::shared().dischargeCompleted(static_cast<int>(limit));
    }
    void dischargeInfo(bool started) override { NotificationService::shared().dischargeInfo(started); }
};

// What a stored object counts as: numbers convert only when the value
// survives exactly; anything else (text, data...) is no value.
std::optional<std::int64_t> readInt(const std::optional<PropertyValue>& v) {
    if (!v) return std::nullopt;
    if (auto i = v->asInteger()) return *i;
    // A real counts only when finite, whole and below 9.0e15 in magnitude, so the cast keeps it
    // exactly: 80.0 reads as 80, while 80.5 or NaN read as no value.
    if (auto d = v->asReal(); d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.0e15) {
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<bool> readBool(const std::optional<PropertyValue>& v) {
    if (!v) return std::nullopt;
    if (auto b = v->asBoolean()) return *b;
    // An integer stands for a boolean only when it is 0 or 1; 2 reads as no value, so the caller's
    // default applies.
    if (auto i = v->asInteger(); i && (*i == 0 || *i == 1)) return *i == 1;
    return std::nullopt;
}

std::optional<double> readDouble(const std::optional<PropertyValue>& v) {
    if (!v) return std::nullopt;
    // NaN and infinities are refused here; a stored integer is widened to double.
    if (auto d = v->asReal(); d && std::isfinite(*d)) return *d;
    if (auto i = v->asInteger()) return static_cast<double>(*i);
    return std::nullopt;
}

}  // namespace

ChargeService::ChargeService(Executor& main, std::shared_ptr<BatteryService> batteryService,
                             std::shared_ptr<XPCClient> xpcClient, Hooks hooks)
    : main_(main),
      batteryService_(batteryService),
      xpcClient_(std::move(xpcClient)),
      hooks_(std::move(hooks)),
      nativeDirect_(main, hooks_.nativeLimit) {
    // Without a defaults hook the standard domain is used, so stored() and write() reach real
    // storage.
    if (!hooks_.defaults) hooks_.defaults = platform::UserDefaults::standard();
    if (!g_sharedChargeService) g_sharedChargeService = this;

    loadPersistedState();
    isLowPowerModeEnabled = systemLowPowerFlag();
    // The below-80 flag must be read before the minimum limit is computed, since that minimum
    // depends on it.
    isNativeLinkDisabled = readBool(stored("isNativeLinkDisabled")).value_or(false);
    allowChargeLimitsBelow80 = readBool(stored("allowChargeLimitsBelow80")).value_or(false);

    const bool native = isNativeChargeLimitSupported();
    const std::int64_t minimum = ranges::minimumLimit(native, allowChargeLimitsBelow80());
    auto restore = readInt(stored("fullChargeRestoreLimit"));
    // The restore limit is kept only within the minimum and 99; a stored 100, or anything
    // unreadable, becomes 80.
    fullChargeRestoreLimit = (restore && *restore >= minimum && *restore <= 99) ? *restore : 80;

    setupXPCObservation();

    // A limit of 79 or below is repaired. On native systems it is raised to 80, persisted, and the
    // refusal notice is shown. On helper machines below-80 limits are switched on and persisted
    // instead, so the existing limit survives.
    if (chargeLimit() <= 79) {
        if (native) {
            chargeLimit = 80;
            write("chargeLimit", PropertyValue::integer(80));
            nativeLimitNotice = std::string(kNativeRefusalNotice);
        } else if (!allowChargeLimitsBelow80()) {
            allowChargeLimitsBelow80 = true;
            write("allowChargeLimitsBelow80", PropertyValue::boolean(true));
            Log::writef("ChargeService", "已开启低于 80%% 充电限制以保留现有上限 %lld%%",
                        static_cast<long long>(chargeLimit()));
        }
    }

    // The sailing bounds depend on the lowest limit allowed, known only now.
    const std::int64_t sailingMinimum = ranges::minimumLimit(native, allowChargeLimitsBelow80());
    // The lower bound is first clamped into 20..98, the upper bound is fitted against it, and then
    // the lower bound is refitted against the new upper.
    const std::int64_t lower = std::max<std::int64_t>(std::min<std::int64_t>(sailingLowerLimit(), 98), 20);
    sailingUpperLimit = ranges::sailingUpper(sailingUpperLimit(), lower, sailingMinimum);
    sailingLowerLimit = ranges::sailingLower(lower, sailingUpperLimit());

    // Control, observation and the connection start last, once every stored value has settled.
    initializeNativeChargeControl();
    setupBatteryObservation();
    setupGaugingObservation();
    xpcClient_->connect();
}

ChargeService::~ChargeService() {
    // Subscriptions go first so no observer runs during teardown; queued requests and a pending
    // banner task are cancelled because they would run against a destroyed engine.
    cancellables_.clear();
    cancelQueuedRequests();
    if (helperBannerShowWork_) main_.cancel(*helperBannerShowWork_);
    releaseShared();
}

ChargeService* ChargeService::shared() { return g_sharedChargeService; }

void ChargeService::releaseShared() {
    // Another engine's destruction leaves the registration alone.
    if (g_sharedChargeService == this) g_sharedChargeService = nullptr;
}

void ChargeService::loadPersistedState() {
    // Every value goes through the range its setter keeps, so a stored value
    // no user could have chosen is not taken as it stands.
    chargeLimit = ranges::chargeLimit(readInt(stored("chargeLimit")).value_or(80));
    autoDischargeEnabled = readBool(stored("autoDischargeEnabled")).value_or(false);
    sailingUpperLimit = readInt(stored("sailingUpperLimit")).value_or(80);
    sailingLowerLimit = readInt(stored("sailingLowerLimit")).value_or(75);
    isSailingModeEnabled = readBool(stored("isSailingModeEnabled")).value_or(false);
    isOverheatProtectionEnabled = readBool(stored("isOverheatProtectionEnabled")).value_or(true);
    overheatThreshold = ranges::overheatThreshold(readDouble(stored("overheatThreshold")).value_or(38.0));
    // The recovery threshold is clamped against the already clamped overheat threshold, so these
    // two lines must stay in this order.
    overheatRecoveryThreshold =
        ranges::overheatRecovery(readDouble(stored("overheatRecoveryThreshold")).value_or(35.0), overheatThreshold());
    calibrationDischargeTarget = ranges::calibrationTarget(readInt(stored("calibrationDischargeTarget")).value_or(20));
    // Only a value stored as a date is taken; otherwise the date keeps its default.
    if (auto v = stored("lastCalibrationDate"); v && v->asDate()) lastCalibrationDate = *v->asDate();
}

std::optional<PropertyValue> ChargeService::stored(const char* key) const {
    // Without defaults every key reads as absent, and write() drops values.
    if (!hooks_.defaults) return std::nullopt;
    return hooks_.defaults->object(key);
}

void ChargeService::write(const char* key, PropertyValue value) {
    if (hooks_.defaults) hooks_.defaults->set(key, std::move(value));
}

void ChargeService::updateChargeMode() {
    ChargeMode mode;
    // Heat pause outranks calibration, which outranks unpaused sailing, then discharging;
    // otherwise the charging flag chooses normal or limited.
    if (isOverheatPaused()) {
        mode = ChargeMode::overheatProtect;
    } else if (isCalibrating()) {
        mode = ChargeMode::calibration;
    } else if (isSailingModeEnabled() && !isSailingPaused()) {
        mode = ChargeMode::sailing;
    } else if (isDischarging()) {
        mode = ChargeMode::discharging;
    } else {
        mode = isChargingEnabled() ? ChargeMode::normal : ChargeMode::limited;
    }
    if (mode != chargeMode()) chargeMode = mode;
}

bool ChargeService::isNativeChargeLimitSupported(platform::SystemInfo& info) {
    // The arm64 flag must be exactly 1. A version is parsed as major.minor: "26.3" fails, "26.4"
    // passes, and a bare "27" leaves minor at 0 and passes.
    if (info.intValue("hw.optional.arm64") != std::optional<std::int64_t>(1)) return false;
    auto version = info.stringValue("kern.osproductversion");
    if (!version) return false;
    int major = 0;
    int minor = 0;
    if (std::sscanf(version->c_str(), "%d.%d", &major, &minor) < 1) return false;
    return major > 26 || (major == 26 && minor >= 4);
}

bool ChargeService::isNativeChargeLimitSupported() const { return isNativeChargeLimitSupported(systemInfo()); }

platform::SystemInfo& ChargeService::systemInfo() const {
    return hooks_.systemInfo ? *hooks_.systemInfo : platform::Platform::current().systemInfo();
}

bool ChargeService::systemLowPowerFlag() const { return hooks_.lowPowerFlag ? hooks_.lowPowerFlag() : false; }

AppleBatteryGaugingMonitor* ChargeService::gaugingMonitor() const {
    return hooks_.gauging ? hooks_.gauging : AppleBatteryGaugingMonitor::shared();
}

ChargeNotices* ChargeService::notifications() const {
    // The fallback is function-static, so it lives for the whole process and is shared by every
    // engine.
    static SystemNotices system;
    return hooks_.notices ? hooks_.notices.get() : &system;
}

}  // namespace kelvara::app
