#pragma once
// The simulated Mac's time zone and wall clock. The wall clock is the
// host's plus an offset that `clock set` and `clock shift` move, as a user
// changing the system time would; its monotonic time never moves. Every
// change is announced. Thread-safe.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/Clock.h"

namespace kelvara::sim {

class MachineClock {
public:
    // changed runs after each change, outside the lock.
    explicit MachineClock(std::function<void()> changed, const Clock& host = SystemClock::instance());

    std::string timeZone() const;
    // False, and nothing changes, for a name that is no IANA zone.
    bool setTimeZone(const std::string& name);
    Duration offset() const;
    WallTime now() const;
    // A wall time "YYYY-MM-DDTHH:MM[:SS]" in the Mac's zone; false when
    // malformed.
    bool set(const std::string& localText);
    void shift(Duration by);

    // "+3h", "-90m", "+1d12h", "+30s": a sign, then numbers with units.
    static std::optional<Duration> parseShift(const std::string& text);
    static bool isLocalDateTime(const std::string& text);
    // This host's zone, or UTC.
    static std::string hostTimeZone();

private:
    std::function<void()> changed_;
    const Clock& host_;
    mutable std::mutex mutex_;
    std::string zone_;
    Duration offset_{0};
};

}  // namespace kelvara::sim
