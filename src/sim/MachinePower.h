#pragma once
// The simulated Mac's power management: named power assertions owned by
// processes, the root domain's clamshell-sleep switch, the display and the
// user's idleness, and the sleep sequence with its acknowledged messages.
// Registered clients get can-sleep (idle sleep only) and will-sleep, each
// with a notification identifier to allow; the machine sleeps once every
// client allowed, or after the time-out in simulated time. Thread-safe;
// client callbacks and the sleep itself run outside the lock.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "platform/IOKit.h"

namespace kelvara::sim {

class MachinePower {
public:
    static constexpr std::uint32_t kMessageCanSystemSleep = 0xE0000270;
    static constexpr std::uint32_t kMessageSystemWillSleep = 0xE0000280;
    static constexpr std::uint32_t kMessageSystemHasPoweredOn = 0xE0000300;
    static constexpr double kAcknowledgeTimeoutSeconds = 30;
    static constexpr double kDisplaySleepSeconds = 600;
    static constexpr double kSystemSleepSeconds = 1800;
    static constexpr int kAssertionLevelOn = 255;
    // The root domain's set-clamshell-sleep-state method.
    static constexpr std::uint32_t kClamshellSelector = 12;

    struct Assertion {
        std::uint32_t id = 0;
        std::int64_t pid = 0;
        std::string owner;  // the process's name, for people
        std::string type;
        std::string name;
        int level = kAssertionLevelOn;
    };

    // How a sleep request ended.
    struct SleepOutcome {
        bool started = false;            // the sequence runs (or the machine sleeps already)
        std::optional<Assertion> holder; // the assertion that refused an idle sleep
    };

    using Deliver = std::function<void(std::uint32_t message, std::uint32_t notificationId)>;

    // sleepNow puts the machine to sleep; it runs outside this object's lock.
    explicit MachinePower(std::function<void()> sleepNow);

    static bool isKnownAssertionType(const std::string& type);

    // 0 for an unknown type.
    std::uint32_t createAssertion(std::int64_t pid, std::string owner, const std::string& type, std::string name);
    bool releaseAssertion(std::uint32_t id);
    // When a process ends: the system takes back what it held.
    void releaseAssertionsOf(std::int64_t pid);
    std::vector<Assertion> assertions() const;

    // Registration for the system power messages; 0 is never an identifier.
    std::uint32_t registerClient(std::string label, Deliver deliver);
    void deregisterClient(std::uint32_t client);
    // A client allows the change it was told of. Unknown or stale pairs do nothing.
    void allowPowerChange(std::uint32_t client, std::uint32_t notificationId);

    // Idle sleep stops at a system-sleep assertion; a forced (user-chosen) one does not.
    SleepOutcome requestSleep(bool forced);
    // After the machine woke: has-powered-on to every client, no answer needed.
    void didWake();
    // Lets time pass for the acknowledgement time-out.
    void advance(Duration simulated);
    bool sleepPending() const;

    // The root domain's user client. kIOReturnNotPrivileged without the
    // privileged channel, kIOReturnBadArgument for anything but method 12
    // with one input of 0 (clamshell sleep off) or 1 (given back).
    platform::kern_return_t rootDomainCall(bool privileged, std::uint32_t selector,
                                           const std::vector<std::uint64_t>& input);
    bool clamshellSleepDisabled() const;

    // The user stays idle this long: past the display timer the display
    // turns off unless a display assertion holds it, past the system timer
    // an idle sleep is requested.
    SleepOutcome userIdle(Duration idle);
    // Any user activity lights the display again.
    void userActive();
    bool displayOn() const;

    // The screen saver, started through /usr/bin/open; it locks the screen.
    // The user's return ends it and unlocks.
    void startScreenSaver();
    bool screenSaverRunning() const;
    int screenSaverStarts() const;

    // Late clients from the last sequence that timed out, for tests and status.
    std::vector<std::string> lastLateClients() const;

private:
    struct Client {
        std::string label;
        Deliver deliver;
    };
    struct Pending {
        std::uint32_t message = 0;
        std::uint32_t notificationId = 0;
        std::set<std::uint32_t> waitingFor;
        double elapsed = 0;
    };
    using Sends = std::vector<std::pair<Deliver, std::pair<std::uint32_t, std::uint32_t>>>;

    // Starts a phase, or sleeps when no phase is left; returns what to send.
    void beginPhaseLocked(std::uint32_t message, Sends& sends, bool& sleepNow);
    void finishPhaseLocked(Sends& sends, bool& sleepNow);
    void run(Sends sends, bool sleepNow);
    std::optional<Assertion> systemSleepHolderLocked() const;

    std::function<void()> sleepNow_;
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Assertion> assertions_;
    std::uint32_t nextAssertion_ = 0x1001;
    std::map<std::uint32_t, Client> clients_;
    std::uint32_t nextClient_ = 1;
    std::uint32_t nextNotification_ = 0x5a01;
    std::optional<Pending> pending_;
    bool clamshellSleepDisabled_ = false;
    bool displayOn_ = true;
    bool screenSaverRunning_ = false;
    int screenSaverStarts_ = 0;
    std::vector<std::string> lateClients_;
};

}  // namespace kelvara::sim
