/*
 * Tracks power assertions, the display and screen-saver state, the clamshell switch and a
 * two-phase sleep handshake with registered clients, all under one mutex. requestSleep and
 * userIdle start a sequence; beginPhaseLocked sends a message with a fresh notification identifier
 * to every client, and finishPhaseLocked moves from can-sleep to will-sleep and then to sleep.
 * Clients end a phase by allowing it or deregistering, and advance ends it by time-out. Locked
 * helpers only collect deliveries and a sleep flag, which run executes after the lock is released,
 * so callbacks may call back in.
 */
#include "sim/MachinePower.h"

#include "base/Format.h"
#include "base/Log.h"

namespace kelvara::sim {

namespace {

// Either type makes an assertion block idle system sleep; the display type only keeps the display
// on.
const char* const kSystemSleepTypes[] = {"PreventSystemSleep", "PreventUserIdleSystemSleep"};
constexpr const char* kDisplayType = "PreventUserIdleDisplaySleep";

}  // namespace

MachinePower::MachinePower(std::function<void()> sleepNow) : sleepNow_(std::move(sleepNow)) {}

bool MachinePower::isKnownAssertionType(const std::string& type) {
    return type == kSystemSleepTypes[0] || type == kSystemSleepTypes[1] || type == kDisplayType;
}

std::uint32_t MachinePower::createAssertion(std::int64_t pid, std::string owner, const std::string& type,
                                            std::string name) {
    // Unknown types are turned away before locking and use up no identifier.
    if (!isKnownAssertionType(type)) return 0;
    std::lock_guard lock(mutex_);
    std::uint32_t id = nextAssertion_++;
    assertions_[id] = Assertion{id, pid, std::move(owner), type, std::move(name), kAssertionLevelOn};
    // A new display assertion lights the display at once.
    if (type == kDisplayType) displayOn_ = true;
    return id;
}

bool MachinePower::releaseAssertion(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    return assertions_.erase(id) > 0;
}

void MachinePower::releaseAssertionsOf(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    std::erase_if(assertions_, [pid](const auto& entry) { return entry.second.pid == pid; });
}

std::vector<MachinePower::Assertion> MachinePower::assertions() const {
    std::lock_guard lock(mutex_);
    std::vector<Assertion> list;
    for (const auto& [id, a] : assertions_) list.push_back(a);
    return list;
}

// Returns the first match in identifier order, so the oldest system-sleep assertion is reported.
std::optional<MachinePower::Assertion> MachinePower::systemSleepHolderLocked() const {
    for (const auto& [id, a] : assertions_) {
        if (a.type == kSystemSleepTypes[0] || a.type == kSystemSleepTypes[1]) return a;
    }
    return std::nullopt;
}

std::uint32_t MachinePower::registerClient(std::string label, Deliver deliver) {
    std::lock_guard lock(mutex_);
    std::uint32_t id = nextClient_++;
    clients_[id] = Client{std::move(label), std::move(deliver)};
    return id;
}

void MachinePower::deregisterClient(std::uint32_t client) {
    Sends sends;
    bool sleepNow = false;
    {
        std::lock_guard lock(mutex_);
        clients_.erase(client);
        // A client that goes away while awaited counts as allowing; if it was the last one, the
        // phase ends.
        if (pending_ && pending_->waitingFor.erase(client) && pending_->waitingFor.empty()) {
            finishPhaseLocked(sends, sleepNow);
        }
    }
    run(std::move(sends), sleepNow);
}

void MachinePower::allowPowerChange(std::uint32_t client, std::uint32_t notificationId) {
    Sends sends;
    bool sleepNow = false;
    {
        std::lock_guard lock(mutex_);
        // Identifier 0, which didWake sends, and any identifier from an earlier phase are ignored;
        // a second allow by the same client finds nothing to erase.
        if (!pending_ || pending_->notificationId != notificationId || notificationId == 0) return;
        if (pending_->waitingFor.erase(client) && pending_->waitingFor.empty()) finishPhaseLocked(sends, sleepNow);
    }
    run(std::move(sends), sleepNow);
}

MachinePower::SleepOutcome MachinePower::requestSleep(bool forced) {
    Sends sends;
    bool sleepNow = false;
    {
        std::lock_guard lock(mutex_);
        // A running sequence counts as started and is not restarted.
        if (pending_) return SleepOutcome{true, std::nullopt};
        if (!forced) {
            if (auto holder = systemSleepHolderLocked()) return SleepOutcome{false, holder};
        }
        // A user-chosen sleep is not asked about, only announced.
        beginPhaseLocked(forced ? kMessageSystemWillSleep : kMessageCanSystemSleep, sends, sleepNow);
    }
    run(std::move(sends), sleepNow);
    return SleepOutcome{true, std::nullopt};
}

void MachinePower::beginPhaseLocked(std::uint32_t message, Sends& sends, bool& sleepNow) {
    Pending next;
    next.message = message;
    // Each phase gets its own identifier, so an allow for can-sleep does nothing once will-sleep
    // has begun.
    next.notificationId = nextNotification_++;
    for (const auto& [id, client] : clients_) {
        next.waitingFor.insert(id);
        // The callback is copied, so a client deregistering before run still gets this message.
        sends.push_back({client.deliver, {message, next.notificationId}});
    }
    pending_ = std::move(next);
    // With no clients the phase ends at once: an idle request runs can-sleep, will-sleep and sets
    // the sleep flag within this one call.
    if (pending_->waitingFor.empty()) finishPhaseLocked(sends, sleepNow);
}

void MachinePower::finishPhaseLocked(Sends& sends, bool& sleepNow) {
    if (pending_->message == kMessageCanSystemSleep) {
        // Will-sleep starts with fresh pending state, so its time-out counts again from 0.
        beginPhaseLocked(kMessageSystemWillSleep, sends, sleepNow);
        return;
    }
    pending_.reset();
    sleepNow = true;
}

void MachinePower::run(Sends sends, bool sleepNow) {
    for (auto& [deliver, message] : sends) deliver(message.first, message.second);
    if (sleepNow) sleepNow_();
}

void MachinePower::didWake() {
    Sends sends;
    {
        std::lock_guard lock(mutex_);
        displayOn_ = true;
        // Has-powered-on carries identifier 0, which allowPowerChange ignores; a pending sequence
        // is left as it is.
        for (const auto& [id, client] : clients_) sends.push_back({client.deliver, {kMessageSystemHasPoweredOn, 0}});
    }
    run(std::move(sends), false);
}

void MachinePower::advance(Duration simulated) {
    Sends sends;
    bool sleepNow = false;
    {
        std::lock_guard lock(mutex_);
        if (!pending_ || simulated.count() <= 0) return;
        // Counts are compared with seconds: 20 then 15 make 35, past the 30 s time-out.
        pending_->elapsed += simulated.count();
        if (pending_->elapsed < kAcknowledgeTimeoutSeconds) return;
        // Cleared only when a phase times out, so the list keeps the late clients of the last
        // timed-out phase.
        lateClients_.clear();
        for (std::uint32_t id : pending_->waitingFor) {
            auto it = clients_.find(id);
            std::string label = it == clients_.end() ? "?" : it->second.label;
            lateClients_.push_back(label);
            Log::writef("kelvara-simd", "power message 0x%08X not acknowledged within %.0f s by %s; going on",
                        pending_->message, kAcknowledgeTimeoutSeconds, label.c_str());
        }
        // The phase ends as if all had allowed; a can-sleep time-out starts will-sleep, which can
        // time out too, 60 s in all.
        finishPhaseLocked(sends, sleepNow);
    }
    run(std::move(sends), sleepNow);
}

bool MachinePower::sleepPending() const {
    std::lock_guard lock(mutex_);
    return pending_.has_value();
}

std::vector<std::string> MachinePower::lastLateClients() const {
    std::lock_guard lock(mutex_);
    return lateClients_;
}

platform::kern_return_t MachinePower::rootDomainCall(bool privileged, std::uint32_t selector,
                                                     const std::vector<std::uint64_t>& input) {
    // Arguments are checked before privilege, so a bad call returns kIOReturnBadArgument even
    // without privilege.
    if (selector != kClamshellSelector || input.size() != 1 || input[0] > 1) return platform::kIOReturnBadArgument;
    if (!privileged) return platform::kIOReturnNotPrivileged;
    std::lock_guard lock(mutex_);
    clamshellSleepDisabled_ = input[0] == 0;
    return platform::kIOReturnSuccess;
}

bool MachinePower::clamshellSleepDisabled() const {
    std::lock_guard lock(mutex_);
    return clamshellSleepDisabled_;
}

MachinePower::SleepOutcome MachinePower::userIdle(Duration idle) {
    {
        std::lock_guard lock(mutex_);
        if (idle.count() >= kDisplaySleepSeconds) {
            bool held = false;
            // Any one display assertion keeps the display on.
            for (const auto& [id, a] : assertions_) held = held || a.type == kDisplayType;
            if (!held) displayOn_ = false;
        }
        // The lock is released before requestSleep, which takes it again; idle of 900 s turns off
        // the display but returns not started and no holder.
        if (idle.count() < kSystemSleepSeconds) return SleepOutcome{false, std::nullopt};
    }
    return requestSleep(false);
}

void MachinePower::userActive() {
    std::lock_guard lock(mutex_);
    displayOn_ = true;
    screenSaverRunning_ = false;
}

void MachinePower::startScreenSaver() {
    std::lock_guard lock(mutex_);
    screenSaverRunning_ = true;
    ++screenSaverStarts_;
}

bool MachinePower::screenSaverRunning() const {
    std::lock_guard lock(mutex_);
    return screenSaverRunning_;
}

int MachinePower::screenSaverStarts() const {
    std::lock_guard lock(mutex_);
    return screenSaverStarts_;
}

bool MachinePower::displayOn() const {
    std::lock_guard lock(mutex_);
    return displayOn_;
}

}  // namespace kelvara::sim
