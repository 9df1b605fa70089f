#pragma once
// The zone the Mac's calendar runs in: the one the system last reported,
// else the TZ variable when it names a zone, else this host's setting,
// else UTC.
#include <string>

#include <date/tz.h>

namespace kelvara::app {

const date::time_zone& systemTimeZone();
// What the system reports; thread-safe. An unknown name is ignored.
void setSystemTimeZoneName(const std::string& name);

}  // namespace kelvara::app
