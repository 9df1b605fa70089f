// kelvara-sim's clock commands: the Mac's time zone and its movable wall
// clock.
#include <date/tz.h>

#include "base/Format.h"
#include "sim/cli/CliTool.h"

namespace kelvara::sim {

using nlohmann::json;

namespace {

// "2025-03-30 03:00:05 CEST, Europe/Berlin (offset +1234 s)".
std::string describe(const json& reply) {
    const std::string zoneName = reply.value("timeZone", std::string());
    const double now = reply.value("now", 0.0);
    // now counts seconds since the epoch as a double; flooring drops the fraction, so the text
    // shows whole seconds.
    const auto instant = date::floor<std::chrono::seconds>(date::sys_time<std::chrono::duration<double>>(
        std::chrono::duration<double>(now)));
    std::string wall;
    try {
        // For a zone name it cannot find, make_zoned throws, and the time is then shown as UTC.
        wall = date::format("%F %T %Z", date::make_zoned(zoneName, instant));
    } catch (const std::runtime_error&) {
        wall = date::format("%F %T UTC", instant);
    }
    return format("%s, %s (offset %+.0f s)", wall.c_str(), zoneName.c_str(), reply.value("offset", 0.0));
}

}  // namespace

// Returns the zone, the offset and the same text the clock commands print, or nullopt when the
// request fails.
std::optional<json> CliTool::clockState() {
    auto reply = request("clock.get");
    if (!reply) return std::nullopt;
    return json{{"timeZone", reply->value("timeZone", std::string())},
                {"offset", reply->value("offset", 0.0)},
                {"text", describe(*reply)}};
}

// Sends op as given and prints the reply's description; a failed request is reported with
// lastError_ through fail, which supplies the return value.
int CliTool::clock(const std::string& op, json args) {
    auto reply = request(op, std::move(args));
    if (!reply) return fail(lastError_);
    std::fprintf(out_, "%s\n", describe(*reply).c_str());
    return 0;
}

}  // namespace kelvara::sim
