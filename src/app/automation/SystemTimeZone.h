#pragma once
// The zone this machine's calendar runs in: the TZ variable when it names
// a zone, else the system's setting, else UTC.
#include <date/tz.h>

namespace kelvara::app {

const date::time_zone& systemTimeZone();

}  // namespace kelvara::app
