#pragma once
// Dates in the user-defaults file. libplist 2.2 keeps a date as seconds in a
// double but hands it out as whole seconds, truncated toward zero into 32
// bits, and the magnitude of the microseconds, truncated: a date read and
// saved as it was handed out would move. These two keep a date read from a
// file the same through every later save.
#include <cstdint>

namespace kelvara::platform::sim {

// The seconds a date read from libplist as `sec` and `usec` stands for,
// within the 32-bit range libplist can hand out.
double plistDateSeconds(std::int32_t sec, std::int32_t usec);

// The seconds to write for a date, so that libplist hands out the same
// `sec` and `usec` again: within that range, to the microsecond, and half a
// microsecond on, since libplist truncates what the nearest double may hold
// just short of it.
double plistDateToStore(double seconds);

}  // namespace kelvara::platform::sim
