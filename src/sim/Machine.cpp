/*
 * Simulates a Mac's power hardware: an SMC key table, battery and adapter physics, the battery
 * registry entry, sysctl values, sleep, wake and lid handling. Every change, whether a driver
 * call, an SMC write or a key edit, runs under mutex_ and then goes through stepLocked. That step
 * advances the physics, refreshes the cached registry power figures, rewrites the telemetry keys
 * in deriveLocked and compares power signatures to decide on PowerSourceChanged. Events are
 * gathered into a local list while the lock is held and are passed to observers by emit only after
 * it is released. Control keys must be re-read before stepping so that they reach the physics
 * inputs.
 */
#include "sim/Machine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "base/Format.h"
#include "sim/SmcBlock.h"

namespace kelvara::sim {

using platform::PropertyDict;
using platform::PropertyValue;
using platform::SystemEvent;

namespace {

// A nonzero byte in any of these keys sets chargeInhibited; keys that are missing count as zero.
const char* const kChargeControlKeys[] = {"CH0B", "CH0C", "BC0 "};
// A nonzero byte in either key sets dischargeForced, which also makes external power read as
// absent.
const char* const kDischargeControlKeys[] = {"CH0I", "CHIE"};
// Searched in this order; the first key with a nonzero first byte decides magSafeMode_. The
// presence of any of them means the Mac has a MagSafe light.
const char* const kMagSafeKeys[] = {"MSLE", "MSSN", "ALRV"};
// Removed from the table when there is no battery. deriveLocked writes through setBytes, which
// does not recreate absent keys, so they stay gone.
const char* const kBatteryKeys[] = {"TB0T", "TB1T", "TB2T", "BV01", "BB0V", "B0RM", "BFCL", "B0FC", "B0CT", "BRRC",
                                    "BRMC", "BDSC", "BRSC", "B0CH", "B0DC", "B0AC", "B0AV", "PDBR", "PBAT"};

// Reported as the time to full or to empty when the current is within ±0.5 mA, so no estimate
// applies.
constexpr std::int64_t kNoEstimate = 65535;
constexpr int kDesignCycleCount = 1000;

// Little-endian read; bytes 01 02 00 00 give 0x0201 = 513.
std::uint32_t loadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void storeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// NaN and infinity map to 0, which keeps llround away from values it cannot represent.
std::int64_t rounded(double v) { return std::isfinite(v) ? static_cast<std::int64_t>(std::llround(v)) : 0; }

// Saturates rather than wraps: 70000 becomes 65535 and -3 becomes 0.
std::uint16_t clampU16(double v) { return static_cast<std::uint16_t>(std::clamp<std::int64_t>(rounded(v), 0, 0xffff)); }

std::int16_t clampS16(double v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(rounded(v), -32768, 32767));
}

// The limit the firmware holds: an enabled native limit below 100.
int nativeLimitOf(const SmartChargeState& s) {
    // For example, supported, state 1 and limit 80 give 80, while limit 100 or state 0 give 0,
    // meaning no limit.
    if (!s.mclSupported || s.mclState != 1 || s.limit < 20 || s.limit >= 100) return 0;
    return s.limit;
}

bool anyNonZero(const SmcKeyTable& keys, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const SmcKey* k = keys.find(names[i]);
        if (k && std::any_of(k->bytes.begin(), k->bytes.end(), [](std::uint8_t b) { return b != 0; })) return true;
    }
    return false;
}

// Each machine is one boot of the simulated Mac.
std::string newBootSession() {
    // A fresh random value in UUID-like 8-4-4-4-12 hex groups for each constructed machine; the
    // last group joins a 4-digit and an 8-digit part.
    std::random_device random;
    return format("%08X-%04X-%04X-%04X-%04X%08X", random(), random() & 0xffff, random() & 0xffff,
                  random() & 0xffff, random() & 0xffff, random());
}

}  // namespace

// Held through a shared_ptr so that subscriptions can keep a weak_ptr and outlive the Machine.
// Each callback is a shared_ptr, so emit's snapshot keeps it alive even if it is unsubscribed
// mid-dispatch. Ids start at 1 and are never reused.
struct Machine::Observers {
    std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<std::function<void(SystemEvent)>>> fns;
    std::uint64_t next = 1;
};

// What the power-source notification reports on.
struct Machine::PowerSignature {
    // A power source counts as external only if the adapter is connected and discharge is not
    // forced.
    bool externalPower;
    bool charging;
    bool fullyCharged;
    int macPercent;
    bool operator==(const PowerSignature&) const = default;
};

Machine::Machine() : Machine(MachineProfile::appleSiliconSequoia()) {}

Machine::Machine(MachineProfile profile) : Machine(std::move(profile), Options{}) {}

// ports_ reads the adapter state through powerInputs(), which takes mutex_. power_ sleeps the
// machine through sleep(), and clock_ announces through emit.
Machine::Machine(MachineProfile profile, Options options)
    : profile_(std::move(profile)),
      hasBattery_(options.hasBattery),
      keys_(SmcKeyTable::forProfile(profile_)),
      battery_(BatteryPhysics::initialState(profile_.battery, options.hardwarePercent)),
      observers_(std::make_shared<Observers>()),
      smartCharge_(profile_),
      workspace_(profile_.osMajorVersion()),
      ports_(profile_, [this] {
          auto in = powerInputs();
          return MachinePorts::AdapterPlug{in.adapterConnected, in.adapterWatts};
      }),
      power_([this] { sleep(); }),
      ioreport_(profile_),
      clock_([this] { emit({SystemEvent::ClockChanged}); }),
      bootSession_(newBootSession()) {
    // Battery keys go before the first step so that deriveLocked never fills them.
    if (!hasBattery_) {
        for (const char* k : kBatteryKeys) keys_.remove(k);
    }
    // Without a battery the Mac can only run on the adapter, so it is treated as plugged in
    // regardless of the options.
    inputs_.adapterConnected = options.adapterConnected || !hasBattery_;
    inputs_.adapterWatts = profile_.battery.adapterWatts;
    // Control keys are read, then a zero-length step derives the initial telemetry and registry
    // figures. Its events are dropped because nothing can be observing yet.
    readControlKeysLocked();
    Events ignored;
    stepLocked(0, ignored);
}

Machine::~Machine() = default;

std::optional<std::string> Machine::sysctlString(const std::string& name) const {
    if (name == "hw.machine") return profile_.architecture;
    if (name == "hw.model") return profile_.model;
    if (name == "kern.osproductversion") return profile_.osVersion;
    // An empty brand in the profile is reported as absent rather than as an empty string.
    if (name == "machdep.cpu.brand_string" && !profile_.cpuBrand.empty()) return profile_.cpuBrand;
    if (name == "kern.bootsessionuuid") return bootSession_;
    return std::nullopt;
}

std::optional<std::int64_t> Machine::sysctlInt(const std::string& name) const {
    if (name == "hw.optional.arm64" && profile_.isAppleSilicon()) return 1;
    return std::nullopt;
}

// --- SMC -----------------------------------------------------------------

platform::kern_return_t Machine::smcCall(bool privileged, std::uint32_t selector, const void* input,
                                         std::size_t inputSize, void* output, std::size_t* outputSize) {
    // Shape checks come first; a malformed call returns before any buffer is read or written.
    if (selector != smc::kStructMethodSelector || !input || inputSize != smc::kBlockSize || !output || !outputSize ||
        *outputSize != smc::kBlockSize) {
        return platform::kIOReturnBadArgument;
    }
    const auto* in = static_cast<const std::uint8_t*>(input);
    // Only writes need privilege; unprivileged callers can still read bytes and key info.
    if (in[smc::kOffsetCommand] == smc::kCommandWriteBytes && !privileged) return platform::kIOReturnNotPrivileged;

    // Zeroed so that every reply field the handler does not set reads as 0.
    std::uint8_t reply[smc::kBlockSize] = {};
    Events events;
    {
        std::lock_guard lock(mutex_);
        handleBlockLocked(in, reply, events);
    }
    std::memcpy(output, reply, smc::kBlockSize);
    *outputSize = smc::kBlockSize;
    // Emitted after the lock is released, so observers may call back into the machine without
    // deadlocking.
    emit(events);
    return platform::kIOReturnSuccess;
}

// Echoes the key and command into the reply. A failure sets only the result byte, so any key info
// already written stays in the reply. The command is checked before the key, so an unknown command
// on a missing key reports bad command.
void Machine::handleBlockLocked(const std::uint8_t* in, std::uint8_t* out, Events& events) {
    std::memcpy(out + smc::kOffsetKey, in + smc::kOffsetKey, 4);
    out[smc::kOffsetCommand] = in[smc::kOffsetCommand];
    auto fail = [&](std::uint8_t result) { out[smc::kOffsetResult] = result; };

    const std::string name = fourCharText(loadU32(in + smc::kOffsetKey));
    SmcKey* key = keys_.find(name);
    const std::uint8_t command = in[smc::kOffsetCommand];
    if (command != smc::kCommandReadKeyInfo && command != smc::kCommandReadBytes &&
        command != smc::kCommandWriteBytes) {
        return fail(smc::kResultBadCommand);
    }
    if (!key) return fail(smc::kResultKeyNotFound);

    // Size, type and attributes are filled for read-info, read and write alike.
    storeU32(out + smc::kOffsetDataSize, static_cast<std::uint32_t>(key->bytes.size()));
    storeU32(out + smc::kOffsetDataType, fourCharCode(key->type));
    out[smc::kOffsetDataAttributes] = key->attributes;

    if (command == smc::kCommandReadBytes) {
        // Keys longer than the payload area are cut short in the reply.
        std::size_t n = std::min(key->bytes.size(), smc::kPayloadSize);
        std::memcpy(out + smc::kOffsetBytes, key->bytes.data(), n);
    } else if (command == smc::kCommandWriteBytes) {
        if (!key->writable) return fail(smc::kResultKeyNotWritable);
        // The declared size must equal the key's exact length; partial writes are refused.
        if (loadU32(in + smc::kOffsetDataSize) != key->bytes.size()) return fail(smc::kResultKeySizeMismatch);
        std::memcpy(key->bytes.data(), in + smc::kOffsetBytes, key->bytes.size());
        // Every successful write re-reads the control keys and steps, so a charge-inhibit write
        // takes effect at once and can raise PowerSourceChanged.
        applyControlChangeLocked(events);
    }
    out[smc::kOffsetResult] = smc::kResultSuccess;
}

std::optional<SmcKey> Machine::smcKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const SmcKey* k = keys_.find(key);
    if (!k) return std::nullopt;
    // Returns a copy, so the caller never holds a pointer into the locked table.
    return *k;
}

void Machine::setSmcKey(const std::string& key, SmcKey value) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        keys_.set(key, std::move(value));
        // The key may be new or replaced; either way the control state is recomputed.
        applyControlChangeLocked(events);
    }
    emit(events);
}

bool Machine::setSmcBytes(const std::string& key, std::vector<std::uint8_t> bytes) {
    Events events;
    bool ok;
    {
        std::lock_guard lock(mutex_);
        ok = keys_.setBytes(key, std::move(bytes));
        if (ok) applyControlChangeLocked(events);
    }
    emit(events);
    return ok;
}

void Machine::removeSmcKey(const std::string& key) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        keys_.remove(key);
        // Removing a control key this way clears the inhibit or forced discharge it held.
        applyControlChangeLocked(events);
    }
    emit(events);
}

std::vector<std::string> Machine::smcKeyNames() const {
    std::lock_guard lock(mutex_);
    return keys_.names();
}

void Machine::readControlKeysLocked() {
    inputs_.chargeInhibited = anyNonZero(keys_, kChargeControlKeys, std::size(kChargeControlKeys));
    inputs_.dischargeForced = anyNonZero(keys_, kDischargeControlKeys, std::size(kDischargeControlKeys));
    magSafeMode_ = 0;
    for (const char* name : kMagSafeKeys) {
        const SmcKey* k = keys_.find(name);
        if (k && !k->bytes.empty() && k->bytes[0] != 0) {
            // Only the first nonzero key counts: MSLE 0 and MSSN 2 give mode 2, while MSLE 5 gives
            // 0 and ends the search there.
            magSafeMode_ = k->bytes[0] <= 2 ? k->bytes[0] : 0;
            break;
        }
    }
}

void Machine::applyControlChangeLocked(Events& events) {
    readControlKeysLocked();
    stepLocked(0, events);
}

// --- Physics -----------------------------------------------------------------

Machine::PowerSignature Machine::signatureLocked() const {
    // Without a battery, charging and full read false and the percentage reads 0, so only external
    // power can change the signature.
    return PowerSignature{inputs_.adapterConnected && !inputs_.dischargeForced, hasBattery_ && battery_.charging,
                          hasBattery_ && battery_.fullyCharged, hasBattery_ ? battery_.macPercent : 0};
}

// The order matters: snapshot the signature, take the native limit from smart charge, run the
// physics, refresh the registry cache, rewrite the keys, then compare. A dtSeconds of 0 recomputes
// the flows without advancing any charge.
void Machine::stepLocked(double dtSeconds, Events& events) {
    PowerSignature before = signatureLocked();
    inputs_.nativeLimitPercent = nativeLimitOf(smartCharge_.state());
    if (hasBattery_) {
        BatteryPhysics::step(battery_, inputs_, dtSeconds);
    } else {
        // Without a battery, the adapter carries the whole load and the battery terms are zero.
        battery_.loadWatts = BatteryPhysics::effectiveLoadWatts(inputs_);
        battery_.adapterInputWatts = battery_.loadWatts;
        battery_.batteryWatts = 0;
        battery_.amperageMa = 0;
    }
    refreshRegistryPowerLocked(dtSeconds);
    deriveLocked();
    if (!(signatureLocked() == before)) events.push_back(SystemEvent::PowerSourceChanged);
}

void Machine::refreshRegistryPowerLocked(double dtSeconds) {
    const bool external = inputs_.adapterConnected && !inputs_.dischargeForced;
    registryPowerAge_ += dtSeconds;
    // For example, at age 3 s with unchanged external power the cache is kept, at 5 s it
    // refreshes, and unplugging refreshes it at once. An empty cache always refreshes.
    if (registryPower_ && registryPower_->externalPower == external && registryPowerAge_ < kRegistryPowerInterval) {
        return;
    }
    registryPower_ = RegistryPower{battery_.adapterInputWatts, battery_.loadWatts, battery_.batteryWatts, external};
    registryPowerAge_ = 0;
}

void Machine::deriveLocked() {
    const BatteryState& b = battery_;
    auto set = [&](const char* key, std::vector<std::uint8_t> bytes) { keys_.setBytes(key, std::move(bytes)); };
    const bool external = inputs_.adapterConnected && !inputs_.dischargeForced;

    set("TB0T", encodeFpe2(b.temperatureC));
    set("TB1T", encodeFpe2(b.temperatureC + 0.4));
    set("TB2T", encodeFpe2(b.temperatureC - 0.3));
    set("BV01", encodeSp78(b.voltage));
    set("BB0V", encodeSp78(b.voltage));
    // Each pair of keys mirrors a single value.
    for (const char* k : {"B0RM", "BRRC"}) set(k, encodeUi16BigEndian(clampU16(b.levelMah)));
    for (const char* k : {"BFCL", "BRMC"}) set(k, encodeUi16BigEndian(clampU16(b.fullChargeCapacityMah)));
    for (const char* k : {"B0FC", "BDSC"}) set(k, encodeUi16BigEndian(clampU16(b.designCapacityMah)));
    for (const char* k : {"B0CT", "BRSC"}) set(k, encodeUi16BigEndian(clampU16(b.cycleCount)));
    set("B0CH", encodeUi16BigEndian(clampU16(std::max(0.0, b.amperageMa))));
    set("B0DC", encodeUi16BigEndian(clampU16(std::max(0.0, -b.amperageMa))));
    set("B0AC", encodeSi16LittleEndian(clampS16(b.amperageMa)));
    set("B0AV", encodeUi16LittleEndian(clampU16(b.voltage * 1000.0)));
    set("ACDC", encodeUi8(external ? 1 : 0));

    // The volts are zero when power is not external or no input flows, which also keeps the ID0R
    // current below free of division by zero.
    const double adapterVolts = external && b.adapterInputWatts > 0 ? BatteryPhysics::kAdapterVoltage : 0;
    // The backlight power counts only while awake with the lid open.
    const bool awake = !inputs_.sleeping;
    set("PDTR", encodeFltLittleEndian(static_cast<float>(b.adapterInputWatts)));
    set("PSTR", encodeFltLittleEndian(static_cast<float>(b.adapterInputWatts)));
    set("PDBR", encodeFltLittleEndian(static_cast<float>(b.batteryWatts)));
    set("PBAT", encodeFltLittleEndian(static_cast<float>(b.batteryWatts)));
    set("VD0R", encodeFltLittleEndian(static_cast<float>(adapterVolts)));
    set("ID0R", encodeFltLittleEndian(static_cast<float>(adapterVolts > 0 ? b.adapterInputWatts / adapterVolts : 0)));
    set("PBwo", encodeFltLittleEndian(awake && !inputs_.lidClosed ? static_cast<float>(BatteryPhysics::kBacklightWatts)
                                                                  : 0.0f));
    set("PZD1", encodeFltLittleEndian(awake ? 0.8f : 0.05f));
    set("PU1R", encodeFltLittleEndian(0.0f));
}

void Machine::step(Duration simulated, Duration observed) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        // Negative durations count as zero. Everything after the unlock takes the lock itself
        // through powerInputs and loadSplit, and std::mutex is not recursive.
        stepLocked(std::max(0.0, simulated.count()), events);
    }
    emit(events);
    power_.advance(simulated);
    const double dt = std::max(0.0, observed.count());
    const bool sleeping = powerInputs().sleeping;
    ioreport_.advance(dt, loadSplit(), sleeping);
    processes_.advance(dt, sleeping);
}

void Machine::setLoadSplit(double displayWatts, double usbWatts) {
    // Invalid values are ignored silently, keeping the previous split.
    if (!std::isfinite(displayWatts) || !std::isfinite(usbWatts) || displayWatts < 0 || usbWatts < 0) return;
    std::lock_guard lock(mutex_);
    displayWatts_ = displayWatts;
    usbWatts_ = usbWatts;
}

// For example, a load of 10 W, display 1.5 and USB 0 leave a rest of 8.5, split into SoC 6.375 and
// other 2.125. A display figure above the load is capped at the load, leaving 0 for the others.
MachineIOReport::Split Machine::loadSplit() const {
    std::lock_guard lock(mutex_);
    const double load = std::max(0.0, battery_.loadWatts);
    MachineIOReport::Split split;
    split.display = std::min(displayWatts_, load);
    split.usb = std::min(usbWatts_, load - split.display);
    const double rest = load - split.display - split.usb;
    split.soc = rest * kSocShareOfRest;
    split.other = rest - split.soc;
    return split;
}

// --- Driving -------------------------------------------------------------------

void Machine::mutate(const std::function<void()>& change) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        change();
        stepLocked(0, events);
    }
    emit(events);
}

void Machine::setAdapterConnected(bool connected) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        bool changed = inputs_.adapterConnected != connected;
        const bool lowPowerBefore = isLowPowerModeEnabledLocked();
        inputs_.adapterConnected = connected;
        stepLocked(0, events);
        // A plug change is announced even when nothing else moved.
        if (changed && events.empty()) events.push_back(SystemEvent::PowerSourceChanged);
        // Low-power mode follows the plug, so a plug change can also switch the effective
        // low-power setting.
        if (isLowPowerModeEnabledLocked() != lowPowerBefore) events.push_back(SystemEvent::PowerStateChanged);
    }
    emit(events);
}

void Machine::setAdapterWatts(double watts) {
    if (!std::isfinite(watts) || watts < 0) return;
    mutate([&] { inputs_.adapterWatts = watts; });
}

void Machine::setHardwarePercent(double percent) {
    if (!std::isfinite(percent)) return;
    mutate([&] {
        // For example, a full-charge capacity of 5000 mAh at 70 gives a level of 3500 mAh. The
        // zero step recomputes the flows before the macOS percentage snaps to its target and the
        // credit is cleared.
        battery_.levelMah = battery_.fullChargeCapacityMah * std::clamp(percent, 0.0, 100.0) / 100.0;
        BatteryPhysics::step(battery_, inputs_, 0);
        battery_.macPercent = BatteryPhysics::macTargetPercent(battery_);
        battery_.macPercentCredit = 0;
    });
}

void Machine::setTemperature(double celsius) {
    if (!std::isfinite(celsius)) return;
    mutate([&] { battery_.temperatureC = celsius; });
}

void Machine::setAmbientTemperature(double celsius) {
    if (!std::isfinite(celsius)) return;
    mutate([&] { battery_.ambientC = celsius; });
}

void Machine::setSystemLoad(double watts) {
    if (!std::isfinite(watts) || watts < 0) return;
    mutate([&] { inputs_.systemLoadWatts = watts; });
}

void Machine::setCycleCount(int cycles) {
    mutate([&] { battery_.cycleCount = std::max(0, cycles); });
}

void Machine::setCapacities(double designMah, double fullChargeMah) {
    if (!std::isfinite(designMah) || !std::isfinite(fullChargeMah) || designMah <= 0 || fullChargeMah <= 0) return;
    mutate([&] {
        // The state-of-charge share is kept: 2500 of 5000 is 0.5, so a new full capacity of 4000
        // gives 2000. The max guards against a zero capacity.
        double share = battery_.levelMah / std::max(1.0, battery_.fullChargeCapacityMah);
        battery_.designCapacityMah = designMah;
        battery_.fullChargeCapacityMah = fullChargeMah;
        // The nominal capacity is the full-charge capacity plus 1.5% of design.
        battery_.nominalCapacityMah = fullChargeMah + 0.015 * designMah;
        battery_.levelMah = std::min(fullChargeMah, share * fullChargeMah);
    });
}

void Machine::sleep() {
    Events events;
    {
        std::lock_guard lock(mutex_);
        // Already asleep means a no-op with no events.
        if (inputs_.sleeping) return;
        inputs_.sleeping = true;
        // WillSleep is queued before the step's own event, so observers see it first.
        events.push_back(SystemEvent::WillSleep);
        stepLocked(0, events);
    }
    emit(events);
}

void Machine::wake() {
    Events events;
    {
        std::lock_guard lock(mutex_);
        if (!inputs_.sleeping) return;
        inputs_.sleeping = false;
        stepLocked(0, events);
        // DidWake comes after the step's events; power_ is told after emit, outside the lock.
        events.push_back(SystemEvent::DidWake);
    }
    emit(events);
    power_.didWake();
}

MachinePower::SleepOutcome Machine::requestSleep(bool forced) {
    // A Mac already asleep reports success without asking power management.
    if (powerInputs().sleeping) return MachinePower::SleepOutcome{true, std::nullopt};
    return power_.requestSleep(forced);
}

void Machine::closeLid() {
    const bool wasClosed = powerInputs().lidClosed;
    setLid(true);
    // Only an open-to-closed change asks for sleep, and it asks as a forced request.
    if (!wasClosed && !power_.clamshellSleepDisabled()) requestSleep(true);
}

void Machine::openLid() {
    setLid(false);
    // Opening the lid wakes a sleeping Mac; the user is back.
    wake();
    power_.userActive();
}

void Machine::setLid(bool closed) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        // Setting the same lid state adds no event and runs no step.
        if (inputs_.lidClosed == closed) return;
        inputs_.lidClosed = closed;
        stepLocked(0, events);
        events.push_back(closed ? SystemEvent::LidClosed : SystemEvent::LidOpened);
    }
    emit(events);
}

// --- Registry --------------------------------------------------------------------

PropertyDict Machine::batteryPropertiesLocked() const {
    const BatteryState& b = battery_;
    const bool external = inputs_.adapterConnected && !inputs_.dischargeForced;
    auto integer = [](double v) { return PropertyValue::integer(rounded(v)); };

    std::int64_t toFull = kNoEstimate;
    std::int64_t toEmpty = kNoEstimate;
    // For example, full 5000, level 4000 and +2000 mA give 1000 / 2000 × 60 = 30 minutes to full,
    // and level 3000 at -1500 mA gives 120 minutes to empty.
    if (b.amperageMa > 0.5) toFull = rounded((b.fullChargeCapacityMah - b.levelMah) / b.amperageMa * 60.0);
    if (b.amperageMa < -0.5) toEmpty = rounded(b.levelMah / -b.amperageMa * 60.0);

    PropertyDict batteryData{
        {"DesignCapacity", integer(b.designCapacityMah)},
        {"FullChargeCapacity", integer(b.fullChargeCapacityMah)},
        {"RemainingCapacity", integer(b.levelMah)},
        {"NominalChargeCapacity", integer(b.nominalCapacityMah)},
        {"CycleCount", PropertyValue::integer(b.cycleCount)},
        {"StateOfCharge", integer(b.hardwarePercent())},
        {"Voltage", integer(b.voltage * 1000.0)},
    };

    PropertyDict adapter;
    // This follows the plug, not external power, so forced discharge still reports adapter
    // details. Unplugged leaves only FamilyCode 0.
    if (inputs_.adapterConnected) {
        adapter = {
            {"Watts", integer(inputs_.adapterWatts)},
            {"Description", PropertyValue::string("pd charger")},
            {"Name", PropertyValue::string(format("%.0fW USB-C Power Adapter", inputs_.adapterWatts))},
            {"Manufacturer", PropertyValue::string("Apple Inc.")},
            {"AdapterVoltage", integer(BatteryPhysics::kAdapterVoltage * 1000.0)},
            {"Current", integer(inputs_.adapterWatts / BatteryPhysics::kAdapterVoltage * 1000.0)},
            {"IsWireless", PropertyValue::boolean(false)},
            {"FamilyCode", PropertyValue::integer(0xe000400a)},
        };
    } else {
        adapter = {{"FamilyCode", PropertyValue::integer(0)}};
    }

    PropertyDict props{
        {"DeviceName", PropertyValue::string(profile_.battery.deviceName)},
        {"Serial", PropertyValue::string(profile_.battery.serial)},
        {"BatteryInstalled", PropertyValue::boolean(true)},
        {"BatteryData", PropertyValue::dict(std::move(batteryData))},
        {"AppleRawMaxCapacity", integer(b.fullChargeCapacityMah)},
        {"AppleRawCurrentCapacity", integer(b.levelMah)},
        {"AppleRawBatteryVoltage", integer(b.voltage * 1000.0)},
        {"DesignCapacity", integer(b.designCapacityMah)},
        {"NominalChargeCapacity", integer(b.nominalCapacityMah)},
        {"MaxCapacity", PropertyValue::integer(100)},
        {"CurrentCapacity", PropertyValue::integer(b.macPercent)},
        {"CycleCount", PropertyValue::integer(b.cycleCount)},
        {"DesignCycleCount9C", PropertyValue::integer(kDesignCycleCount)},
        {"Temperature", integer(b.temperatureC * 100.0)},
        {"Voltage", integer(b.voltage * 1000.0)},
        {"Amperage", integer(b.amperageMa)},
        {"InstantAmperage", integer(b.amperageMa)},
        {"AdapterDetails", PropertyValue::dict(std::move(adapter))},
        {"IsCharging", PropertyValue::boolean(b.charging)},
        {"ExternalConnected", PropertyValue::boolean(external)},
        {"Clamshell", PropertyValue::boolean(inputs_.lidClosed)},
        {"ExternalChargeCapable", PropertyValue::boolean(external)},
        {"FullyCharged", PropertyValue::boolean(b.fullyCharged)},
        {"AvgTimeToFull", PropertyValue::integer(toFull)},
        {"AvgTimeToEmpty", PropertyValue::integer(toEmpty)},
        {"TimeRemaining", PropertyValue::integer(b.charging ? toFull : toEmpty)},
    };
    // Uses the cached figures, so PowerTelemetryData lags the SMC keys by up to
    // kRegistryPowerInterval. It is absent on Intel profiles.
    if (profile_.isAppleSilicon() && registryPower_) {
        const RegistryPower& r = *registryPower_;
        const double inVolts = r.externalPower && r.inputWatts > 0 ? BatteryPhysics::kAdapterVoltage : 0;
        props["PowerTelemetryData"] = PropertyValue::dict(PropertyDict{
            {"SystemPowerIn", integer(r.inputWatts * 1000.0)},
            {"SystemLoad", integer(r.loadWatts * 1000.0)},
            {"BatteryPower", integer(r.batteryWatts * 1000.0)},
            {"SystemVoltageIn", integer(inVolts * 1000.0)},
            {"SystemCurrentIn", integer(inVolts > 0 ? r.inputWatts / inVolts * 1000.0 : 0)},
        });
    }
    return props;
}

// Unknown classes return no entries; without a battery the battery class returns none too.
std::vector<PropertyDict> Machine::registryEntries(const std::string& serviceClass) const {
    std::lock_guard lock(mutex_);
    if (serviceClass == "AppleSmartBattery") {
        if (!hasBattery_) return {};
        return {batteryPropertiesLocked()};
    }
    if (serviceClass == "AppleSMC") {
        return {PropertyDict{{"IOClass", PropertyValue::string("AppleSMC")},
                             {"IOUserClientClass", PropertyValue::string("AppleSMCClient")}}};
    }
    if (serviceClass == "IOPMrootDomain") {
        return {PropertyDict{{"IOClass", PropertyValue::string("IOPMrootDomain")},
                             {"IOUserClientClass", PropertyValue::string("RootDomainUserClient")},
                             {"AppleClamshellCausesSleep", PropertyValue::boolean(!power_.clamshellSleepDisabled())}}};
    }
    return {};
}

// --- Status ------------------------------------------------------------------------

MachineStatus Machine::status() const {
    std::lock_guard lock(mutex_);
    const BatteryState& b = battery_;
    MachineStatus s;
    s.profile = profile_.name;
    s.architecture = profile_.architecture;
    s.model = profile_.model;
    s.osVersion = profile_.osVersion;
    s.hasBattery = hasBattery_;
    // Without a battery these fields keep MachineStatus's defaults.
    if (hasBattery_) {
        s.levelMah = b.levelMah;
        s.fullChargeCapacityMah = b.fullChargeCapacityMah;
        s.designCapacityMah = b.designCapacityMah;
        s.hardwarePercent = b.hardwarePercent();
        s.macPercent = b.macPercent;
        s.charging = b.charging;
        s.fullyCharged = b.fullyCharged;
        s.heldAtNativeLimit = b.heldAtNativeLimit;
        s.amperageMa = b.amperageMa;
        s.voltage = b.voltage;
        s.temperatureC = b.temperatureC;
        s.cycleCount = b.cycleCount;
        s.healthPercent = b.healthPercent();
    }
    s.adapterConnected = inputs_.adapterConnected;
    s.adapterWatts = inputs_.adapterWatts;
    // Set outside the battery branch because stepLocked fills loadWatts even without a battery.
    s.systemLoadWatts = b.loadWatts;
    s.chargeInhibited = inputs_.chargeInhibited;
    s.dischargeForced = inputs_.dischargeForced;
    s.magSafeMode = magSafeMode_;
    s.magSafeLight = magSafeLightLocked();
    s.sleeping = inputs_.sleeping;
    s.lidClosed = inputs_.lidClosed;
    s.clamshellSleepDisabled = power_.clamshellSleepDisabled();
    s.displayOn = power_.displayOn();
    s.screenLocked = power_.screenSaverRunning();
    s.screenSaverStarts = power_.screenSaverStarts();
    s.lowPowerOnBattery = lowPowerMode_.battery;
    s.lowPowerOnAdapter = lowPowerMode_.adapter;
    // Smart-charge state is reported only when the profile offers that client.
    if (auto smart = smartCharge_.state(); smart.classOffered) s.smartCharge = smart;
    return s;
}

Machine::LowPowerMode Machine::lowPowerMode() const {
    std::lock_guard lock(mutex_);
    return lowPowerMode_;
}

bool Machine::isLowPowerModeEnabled() const {
    std::lock_guard lock(mutex_);
    return isLowPowerModeEnabledLocked();
}

bool Machine::isLowPowerModeEnabledLocked() const {
    // Chooses by plug, not by external power, so forced discharge does not switch to the battery
    // setting.
    return inputs_.adapterConnected ? lowPowerMode_.adapter : lowPowerMode_.battery;
}

void Machine::setLowPowerMode(bool forBattery, bool forAdapter, bool enabled) {
    Events events;
    {
        std::lock_guard lock(mutex_);
        const bool before = isLowPowerModeEnabledLocked();
        if (forBattery) lowPowerMode_.battery = enabled;
        if (forAdapter) lowPowerMode_.adapter = enabled;
        // Only a change in the effective setting is announced; changing the battery setting while
        // on the adapter emits nothing.
        if (isLowPowerModeEnabledLocked() != before) events.push_back(SystemEvent::PowerStateChanged);
    }
    emit(events);
}

std::string Machine::magSafeLightLocked() const {
    bool hasLight = false;
    for (const char* name : kMagSafeKeys) hasLight = hasLight || keys_.contains(name);
    if (!hasLight) return "none";
    // Mode 1 forces the light off and mode 2 forces green; otherwise it is amber while charging
    // and green when not.
    if (!inputs_.adapterConnected || magSafeMode_ == 1) return "off";
    if (magSafeMode_ == 2) return "green";
    return hasBattery_ && battery_.charging ? "amber" : "green";
}

BatteryState Machine::batteryState() const {
    std::lock_guard lock(mutex_);
    return battery_;
}

PowerInputs Machine::powerInputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

// --- Events --------------------------------------------------------------------------

Subscription Machine::observe(std::function<void(SystemEvent)> fn) {
    // A local copy of the shared_ptr, so the registration and the weak_ptr below refer to the same
    // block.
    auto observers = observers_;
    std::uint64_t id;
    {
        std::lock_guard lock(observers->mutex);
        id = observers->next++;
        observers->fns[id] = std::make_shared<std::function<void(SystemEvent)>>(std::move(fn));
    }
    std::weak_ptr<Observers> weak = observers;
    // Dropping the subscription erases its id. Once the machine is gone the lock fails and it does
    // nothing.
    return Subscription([weak, id] {
        if (auto o = weak.lock()) {
            std::lock_guard lock(o->mutex);
            o->fns.erase(id);
        }
    });
}

void Machine::emit(const Events& events) {
    if (events.empty()) return;
    // Callbacks are copied under the observers' mutex and called outside it, so they may subscribe
    // or unsubscribe. A callback dropped during dispatch can still receive this batch.
    std::vector<std::shared_ptr<std::function<void(SystemEvent)>>> fns;
    {
        std::lock_guard lock(observers_->mutex);
        for (auto& [id, fn] : observers_->fns) fns.push_back(fn);
    }
    // Every observer receives one event before any receives the next.
    for (SystemEvent e : events) {
        for (auto& fn : fns) (*fn)(e);
    }
}

}  // namespace kelvara::sim
