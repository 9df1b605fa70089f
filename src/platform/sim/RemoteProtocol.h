#pragma once
// The simulated Mac's wire: a Unix stream socket in the simulation root;
// every message is a 4-byte big-endian length and a UTF-8 JSON object.
//
// Request  {"id": n, "op": "...", ...}      reply {"id": n, "ok": true, ...}
//                                           or    {"id": n, "ok": false, "error": "..."}
// Event    {"event": "powerSourceChanged" | "willSleep" | "didWake" | "lidClosed" | "lidOpened"}
//
// Operations:
//   iokit.open     {service, type}                      -> {kr, connect}
//   iokit.close    {connect}                            -> {kr}
//   iokit.call     {connect, selector, input(hex), outputSize} -> {kr, output(hex)}
//   iokit.registry {service}                            -> {entries: [typed dict...]}
//   sysctl         {name}                               -> {string?, int?}
//   status         {}                                   -> {status, speed}
//   control        {action, ...}                        -> {}
//       adapter {connected, watts?} | level {percent} | temperature {celsius}
//       load {watts} | sleep | wake | lid {closed} | speed {factor}
//   subscribe      {}                                   -> {} then events on this connection
//   sudo           {argv: [...]}                        -> {exitCode, stdout, stderr}
//   codesign.sign     {path, identifier, team, developerId} -> {sha256}
//       an empty team signs self-signed; a team needs the privileged channel
//   codesign.identity {pid}                              -> {identity?}
//   launchd.list      {}                                 -> {jobs: [...]}
//   launchd.status | launchd.register | launchd.unregister {plist (Mac path)} -> {status}
//   pmset.get         {}                                 -> {battery, adapter, onBattery}
//   pmset.set         {scope: all|battery|adapter, enabled} -> {}   (root only)
//   iokit.scalar   {connect, selector, input: [n...]}      -> {kr}   (the root domain's methods)
//   power.assert.create {type, name, level}              -> {kr, assertion}  owned by the caller's pid
//   power.assert.release {assertion}                     -> {kr}   (the owner's own only)
//   power.assert.byProcess {}                            -> {processes: [{pid, assertions: typed array}]}
//   power.assert.list {}                                 -> {assertions: [{id, pid, owner, type, name, level}]}
//   power.assert.drop {assertion}                        -> {}     the system reclaims one
//   power.register    {}                                 -> {} then {"event": "powerMessage", message,
//                                                              notificationId} on this connection
//   power.allow       {notificationId}                   -> {}
//   power.deregister  {}                                 -> {}
//   screensaver.start {}                                 -> {}     /usr/bin/open of ScreenSaverEngine.app
//   power.sleep       {force}                            -> {sleeping} or {refusedBy: assertion}
//   power.idle        {seconds}                          -> {displayOn, sleepStarted, refusedBy?}
//       assertions and the registration end with the connection
//   powerui.state     {}                                 -> {state: smart-charge state}
//   powerui.setLimit  {limit (0-255)}                    -> {accepted}
//   powerui.enableLimit {}                               -> {accepted}
//   powerui.smartCharging {enabled}                      -> {accepted}
//       the three writes are refused on a machine that offers no smart-charge client
//   notices.authorization {}                             -> {status}
//   notices.request   {alert, sound}                     -> {granted, status}
//   notices.add       {identifier, title, body, sound}   -> {}
//   notices.list      {}                                 -> {status, posted: [{time, identifier, title, body,
//                                                              sound, shown}...]}  (time: seconds since 1970)
//   process.* | ioreport.* | display.*                   the processes, the IOReport library and the
//                                                        displays: see sim/simd/EnergyRequests.h
//
// A malformed, oversized or unknown message closes its connection only; a
// well-formed request whose values are out of range gets an error reply.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvara::platform::sim {

namespace remote {

constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
// The inherited end of the daemon's privileged channel, by descriptor number.
constexpr const char* kPrivilegedFdVariable = "KELVARA_PRIVILEGED_FD";

inline std::filesystem::path socketPath(const std::filesystem::path& root) {
    return root / "run" / "kelvara-simd.sock";
}

// Ranges of the controls, shared by the daemon (which enforces them) and the
// command-line tool (which checks before it asks).
struct Range {
    double min;
    double max;
    bool contains(double v) const { return v >= min && v <= max; }
};
constexpr Range kAdapterWattsRange{1, 250};
constexpr Range kPortSupplyRange{0, 100000};
constexpr Range kLevelRange{0, 100};
constexpr Range kTemperatureRange{-20, 80};
constexpr Range kLoadRange{0, 200};
constexpr Range kSpeedRange{0, 10000};
// What the system's native charge limit can hold while enabled.
constexpr Range kNativeLimitRange{20, 100};
constexpr Range kIdleRange{0, 7 * 86400};

// A whole, finite decimal number; nothing else ("12abc", "nan" and "" fail).
inline std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    std::size_t used = 0;
    double v;
    try {
        v = std::stod(text, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used != text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace remote

}  // namespace kelvara::platform::sim
