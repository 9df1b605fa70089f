#pragma once
// Wall time for dates shown and stored, monotonic time for every spacing,
// time-out and throttle, so that a change of the wall clock never freezes or
// rushes a timer.
#include <chrono>

namespace kelvara {

using Duration = std::chrono::duration<double>;  // seconds
using WallTime = std::chrono::system_clock::time_point;
using MonoTime = std::chrono::steady_clock::time_point;

inline Duration seconds(double s) { return Duration(s); }

// Seconds since 2001-01-01 00:00:00 UTC, the reference date of stored files.
double secondsSinceReferenceDate(WallTime t);
WallTime fromSecondsSinceReferenceDate(double s);

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime wallNow() const = 0;
    virtual MonoTime monoNow() const = 0;
};

class SystemClock final : public Clock {
public:
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
    MonoTime monoNow() const override { return std::chrono::steady_clock::now(); }
    static SystemClock& instance();
};

// A clock that moves only when told to; the virtual-time executor drives it.
class ManualClock final : public Clock {
public:
    ManualClock();
    WallTime wallNow() const override { return wall_; }
    MonoTime monoNow() const override { return mono_; }
    void advance(Duration d);
    // Moves the wall clock alone, as a user changing the system time would.
    void setWall(WallTime t) { wall_ = t; }

private:
    WallTime wall_;
    MonoTime mono_;
};

}  // namespace kelvara
