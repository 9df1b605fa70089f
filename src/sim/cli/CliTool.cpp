/*
 * Runs one parsed kelvara-sim command against the kelvara-simd daemon and returns the exit status.
 * run parses the arguments and answers help at once. For any other command it gets a connection to
 * the daemon, either from an inherited privileged descriptor or from the socket under the
 * simulation root. It then hands the command to execute, which dispatches on its kind to one
 * handler. Every handler talks to the daemon through request, which leaves the reason for a failed
 * exchange in lastError_, and reports that reason through fail. The SMC commands open an AppleSMC
 * connection, make a key-info call followed by a read or write call, and close the connection
 * whatever the outcome.
 */
#include "sim/cli/CliTool.h"

#include <array>
#include <csignal>
#include <ctime>

#include "base/Format.h"
#include "platform/IOKit.h"
#include "platform/SimulationRoot.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/sim/RemoteWire.h"
#include "sim/MachineSmartCharge.h"
#include "sim/MachineStatus.h"
#include "sim/SmcBlock.h"
#include "sim/SmcKey.h"
#include "sim/chown/ChownTool.h"

namespace kelvara::sim {

using nlohmann::json;
using platform::sim::RemoteConnection;
using platform::sim::RemoteWire;

namespace {

using Block = std::array<std::uint8_t, smc::kBlockSize>;

// Writes v least significant byte first. For example 0x01020304 becomes 04 03 02 01. The caller
// keeps offset + 4 within the block.
void putLittleEndian32(Block& b, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads four bytes least significant first. There is no bounds check, so the vector must hold at
// least offset + 4 bytes.
std::uint32_t littleEndian32(const std::vector<std::uint8_t>& b, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[offset + i]) << (8 * i);
    return v;
}

// Builds a zeroed block holding the key's four-character code, the data size and the command.
// Payload bytes beyond kPayloadSize are dropped.
Block smcBlock(const std::string& key, std::uint8_t command, std::uint32_t dataSize,
              const std::vector<std::uint8_t>& payload = {}) {
    Block b{};
    putLittleEndian32(b, smc::kOffsetKey, fourCharCode(key));
    putLittleEndian32(b, smc::kOffsetDataSize, dataSize);
    b[smc::kOffsetCommand] = command;
    for (std::size_t i = 0; i < payload.size() && i < smc::kPayloadSize; ++i) b[smc::kOffsetBytes + i] = payload[i];
    return b;
}

// Known SMC result codes get a phrase. Any other code is shown in hex, for example 7 gives "SMC
// result 0x07".
std::string smcResultText(std::uint8_t result) {
    switch (result) {
        case smc::kResultKeyNotFound: return "key not found";
        case smc::kResultKeyNotWritable: return "key not writable";
        case smc::kResultKeySizeMismatch: return "wrong size";
        case smc::kResultBadCommand: return "bad command";
        default: return format("SMC result 0x%02x", result);
    }
}

// The -1 that callers use when the reply has no status, like any other value outside 0 to 4, gives
// "unknown".
const char* permissionText(int status) {
    switch (status) {
        case 0: return "not determined";
        case 1: return "denied";
        case 2: return "authorized";
        case 3: return "provisional";
        case 4: return "ephemeral";
        default: return "unknown";
    }
}

// Gives lower-case hex bytes separated by single spaces, for example {0x0a, 0xff} gives "0a ff".
// An empty vector gives an empty string.
std::string spaced(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (auto b : bytes) out += (out.empty() ? "" : " ") + format("%02x", b);
    return out;
}

}  // namespace

int CliTool::run(const std::vector<std::string>& args) {
    std::string error;
    auto command = CliCommand::parse(args, &error);
    // A parse failure is a usage error with exit 2 and never opens a connection.
    if (!command) {
        std::fprintf(err_, "kelvara-sim: %s\n", error.c_str());
        std::fprintf(err_, "run \"kelvara-sim help\" for the commands\n");
        return 2;
    }
    // Help is answered before connecting, so it works with no daemon running.
    if (command->kind == CliCommand::Kind::Help) {
        std::fputs(CliCommand::usage().c_str(), out_);
        return 0;
    }
    // An inherited privileged descriptor takes precedence, and any root given on the command line
    // is then not used.
    if (auto fd = RemoteConnection::claimInheritedPrivilegedFd()) {
        connection_ = RemoteConnection::adopt(*fd, true);
    } else {
        auto root = command->root ? *command->root : platform::SimulationRoot::defaultRoot();
        connection_ = RemoteConnection::connect(platform::sim::remote::socketPath(root), &error);
        // A failed connection ends with exit 1 and the connection's error text. connection_ is set
        // before execute, which every handler relies on.
        if (!connection_) return fail(error);
    }
    return execute(*command);
}

int CliTool::fail(const std::string& message) {
    std::fprintf(err_, "kelvara-sim: %s\n", message.c_str());
    return 1;
}

// Every exchange with the daemon goes through here. A failed one gives nullopt, and callers pass
// lastError_ to fail.
std::optional<json> CliTool::request(const std::string& op, json args, double timeoutSeconds) {
    return connection_->request(op, std::move(args), seconds(timeoutSeconds), &lastError_);
}

int CliTool::execute(const CliCommand& c) {
    using Kind = CliCommand::Kind;
    switch (c.kind) {
        // run answers Help before calling execute, so this case only keeps the switch complete.
        case Kind::Help: return 0;
        case Kind::Status: return status(c.json);
        case Kind::Watch: return watch(c.json);
        case Kind::Adapter: {
            // The adapter's watts are sent only when a value was given.
            json args = {{"action", "adapter"}, {"connected", c.flag}};
            if (c.value) args["watts"] = *c.value;
            return control(std::move(args));
        }
        // Dereferencing c.value assumes it is present for this kind, as for Temperature, Load,
        // Idle, Speed and ClockShift.
        case Kind::Level: return control({{"action", "level"}, {"percent", *c.value}});
        case Kind::Temperature: return control({{"action", "temperature"}, {"celsius", *c.value}});
        case Kind::Load: {
            json args = {{"action", "load"}, {"watts", *c.value}};
            if (c.displayWatts) args["display"] = *c.displayWatts;
            if (c.usbWatts) args["usb"] = *c.usbWatts;
            return control(std::move(args));
        }
        case Kind::Sleep: return sleep(c.flag);
        case Kind::Idle: return idle(*c.value);
        case Kind::Assertions: return assertions(c.json);
        case Kind::AssertionDrop: return dropAssertion(c.assertion);
        case Kind::Wake: return control({{"action", "wake"}});
        case Kind::Lid: return control({{"action", "lid"}, {"closed", c.flag}});
        case Kind::Speed: return speed(*c.value);
        case Kind::SmcRead: return smcRead(c.key);
        case Kind::SmcWrite: return smcWrite(c.key, c.bytes);
        case Kind::Sudo: return sudo(c.sudoArgs);
        case Kind::Sign: return sign(c);
        case Kind::Launchd: return launchd(c.json);
        // For these daemon settings, getting a reply at all is success; its content is ignored.
        case Kind::Approval: return request("launchd.approval", {{"required", c.flag}}) ? 0 : fail(lastError_);
        case Kind::Approve: return request("launchd.approve", {{"label", c.identifier}}) ? 0 : fail(lastError_);
        case Kind::AdminPrompt: return request("osascript.prompt", {{"approve", c.flag}}) ? 0 : fail(lastError_);
        case Kind::Chown:
            // ChownTool receives a callback that wraps request and copies lastError_ into its
            // error string, so it reports failures through err_ by itself.
            return ChownTool([this](const std::string& op, json args, std::string* error) {
                auto reply = request(op, std::move(args));
                if (!reply) *error = lastError_;
                return reply;
            }, err_).run(c.sudoArgs);
        case Kind::Notices: return notices(c.json);
        case Kind::Pasteboard: return pasteboard(c.json);
        case Kind::Native: return native(c.json);
        case Kind::NativeLimit: {
            // A missing value turns the user limit off. A given value is cut to an int, so 80.7
            // sends 80.
            json args = {{"enabled", c.value.has_value()}};
            if (c.value) args["limit"] = static_cast<int>(*c.value);
            return nativeSettings("powerui.userLimit", std::move(args));
        }
        case Kind::NativeOptimised: return nativeSettings("powerui.userOptimised", {{"enabled", c.flag}});
        case Kind::Port: return port(c);
        case Kind::Opened: return opened(c.json);
        case Kind::AppLaunch: return launchApp(c);
        case Kind::AppQuit: return quitApp(c.identifier);
        case Kind::ShortcutsList: return shortcutsList(c.json);
        case Kind::ShortcutsRun: return shortcutsRun(c.action, c.parameters);
        case Kind::ShortcutsSay: return shortcutsSay(c.action);
        case Kind::Energy: return energy(c);
        case Kind::LoginItems: return loginItems(c.json);
        case Kind::LoginItemsApproval:
            return request("loginitems.approval", {{"on", c.flag}}) ? 0 : fail(lastError_);
        case Kind::LoginItemsRefuse: return request("loginitems.refuse", {{"on", c.flag}}) ? 0 : fail(lastError_);
        case Kind::TimeZone: return clock("clock.timezone", {{"name", c.clockText}});
        case Kind::ClockSet: return clock("clock.set", {{"local", c.clockText}});
        case Kind::ClockShift: return clock("clock.shift", {{"seconds", *c.value}});
    }
    // Reached only for a kind that none of the cases above lists; it is treated as a usage error.
    return 2;
}

// Combines the daemon's status, speed, running applications and clock. Any failure returns
// nullopt, with the reason in lastError_.
std::optional<std::string> CliTool::statusText(bool asJson) {
    auto reply = request("status");
    if (!reply) return std::nullopt;
    auto status = MachineStatus::fromJson(reply->value("status", json()));
    // A reply without speed reports 0.
    double speed = reply->value("speed", 0.0);
    if (!status) {
        // A status that MachineStatus cannot parse becomes a failure with this message, not a
        // partial output.
        lastError_ = "kelvara-simd sent a status this tool does not understand";
        return std::nullopt;
    }
    auto apps = runningApps();
    if (!apps) return std::nullopt;
    auto clockNow = clockState();
    if (!clockNow) return std::nullopt;
    if (asJson) {
        json j = status->toJson();
        j["speed"] = speed;
        j["applications"] = *apps;
        // The state, not the moving time, so two looks compare equal.
        j["clock"] = {{"timeZone", (*clockNow)["timeZone"]}, {"offset", (*clockNow)["offset"]}};
        return j.dump() + "\n";
    }
    // The speed is printed with %g, so 2.5 shows as "2.5" and 100 as "100". One line per running
    // application follows the clock line.
    std::string text = status->toText() + format("speed:        %g simulated s per s\n", speed);
    text += "clock:        " + clockNow->value("text", std::string()) + "\n";
    for (const auto& app : *apps) {
        text += format("application:  %s (%s, pid %d)\n", app.value("localizedName", std::string()).c_str(),
                       app.value("bundleIdentifier", std::string()).c_str(), app.value("pid", 0));
    }
    return text;
}

int CliTool::status(bool asJson) {
    auto text = statusText(asJson);
    if (!text) return fail(lastError_);
    std::fputs(text->c_str(), out_);
    return 0;
}

int CliTool::watch(bool asJson) {
    // The one-second wait is a wait for SIGINT or SIGTERM, so an interrupt
    // ends the loop at once and cleanly.
    sigset_t stopSignals;
    // Blocking SIGINT and SIGTERM keeps them pending instead of ending the process, so
    // sigtimedwait can take them. They stay blocked after watch returns.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    for (;;) {
        auto text = statusText(asJson);
        // A failed status fetch ends the watch with exit 1.
        if (!text) return fail(lastError_);
        if (!asJson) {
            // The timestamp header is printed only in text mode, so JSON mode prints one object
            // per line.
            std::time_t now = std::time(nullptr);
            char stamp[16];
            std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&now));
            std::fprintf(out_, "--- %s ---\n", stamp);
        }
        std::fputs(text->c_str(), out_);
        std::fflush(out_);
        timespec second{1, 0};
        // A timeout returns -1 and the loop fetches again, so each round takes a second plus the
        // time the fetch takes.
        if (sigtimedwait(&stopSignals, nullptr, &second) > 0) return 0;
    }
}

int CliTool::control(json args) {
    if (!request("control", std::move(args))) return fail(lastError_);
    return 0;
}

int CliTool::speed(double factor) {
    // The warning is printed to err_ only when the speed was accepted and exceeds the limit, for
    // example at 150. The exit status stays 0.
    int result = control({{"action", "speed"}, {"factor", factor}});
    if (result == 0 && factor > kFastestSpeedHoldingTheLimit) {
        std::fprintf(err_,
                     "kelvara-sim: warning: above %g simulated seconds per second the application, which looks once a "
                     "second, cannot hold the level within two points of the limit\n",
                     kFastestSpeedHoldingTheLimit);
    }
    return result;
}

int CliTool::smcRead(const std::string& key) {
    // An exchange that fails is reported as it is, while a non-success kr, or a missing one, which
    // counts as kIOReturnError, means there is no SMC.
    auto opened = request("iokit.open", {{"service", "AppleSMC"}, {"type", 0}});
    if (!opened) return fail(lastError_);
    if (opened->value("kr", platform::kIOReturnError) != platform::kIOReturnSuccess) return fail("the machine has no SMC");
    std::uint32_t connect = opened->value("connect", 0u);
    // A call succeeds only if the exchange works, kr is success, the output decodes to at least
    // kBlockSize bytes and the SMC result byte is success. Otherwise why says which step failed.
    auto call = [&](const Block& in, std::vector<std::uint8_t>& out, std::string& why) {
        auto reply = request("iokit.call", {{"connect", connect},
                                            {"selector", smc::kStructMethodSelector},
                                            {"input", RemoteWire::toHex(in.data(), in.size())},
                                            {"outputSize", smc::kBlockSize}});
        if (!reply) {
            why = lastError_;
            return false;
        }
        auto kr = reply->value("kr", platform::kIOReturnError);
        auto bytes = RemoteWire::fromHex(reply->value("output", std::string()));
        if (kr != platform::kIOReturnSuccess || !bytes || bytes->size() < smc::kBlockSize) {
            why = format("the SMC call failed (0x%08x)", static_cast<unsigned>(kr));
            return false;
        }
        out = std::move(*bytes);
        if (out[smc::kOffsetResult] != smc::kResultSuccess) {
            why = key + ": " + smcResultText(out[smc::kOffsetResult]);
            return false;
        }
        return true;
    };
    std::vector<std::uint8_t> info, data;
    std::string why;
    // The key-info call supplies the data size that the read call then asks for. If it fails, the
    // read is skipped and size stays 0.
    bool ok = call(smcBlock(key, smc::kCommandReadKeyInfo, 0), info, why);
    std::uint32_t size = ok ? littleEndian32(info, smc::kOffsetDataSize) : 0;
    ok = ok && call(smcBlock(key, smc::kCommandReadBytes, size), data, why);
    // The connection is closed before any failure is reported, so it is closed on every path after
    // a successful open.
    request("iokit.close", {{"connect", connect}});
    if (!ok) return fail(why);
    std::string type = fourCharText(littleEndian32(info, smc::kOffsetDataType));
    // Only the first size bytes of the payload are shown, capped at kPayloadSize. For example, a
    // size of 2 prints two bytes.
    std::vector<std::uint8_t> payload(data.begin() + smc::kOffsetBytes,
                                      data.begin() + smc::kOffsetBytes + std::min<std::size_t>(size, smc::kPayloadSize));
    std::fprintf(out_, "%s  type \"%s\"  size %u  bytes [%s]\n", key.c_str(), type.c_str(), size, spaced(payload).c_str());
    return 0;
}

int CliTool::smcWrite(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    auto opened = request("iokit.open", {{"service", "AppleSMC"}, {"type", 0}});
    if (!opened) return fail(lastError_);
    if (opened->value("kr", platform::kIOReturnError) != platform::kIOReturnSuccess) return fail("the machine has no SMC");
    std::uint32_t connect = opened->value("connect", 0u);
    // Unlike smcRead's helper, this one returns the kern_return code, so the caller can tell a
    // refused write apart. kIOReturnNoDevice stands for a failed exchange whose reason is in
    // lastError_. A success with short or undecodable output becomes kIOReturnError.
    auto call = [&](const Block& in, std::vector<std::uint8_t>& out) -> platform::kern_return_t {
        auto reply = request("iokit.call", {{"connect", connect},
                                            {"selector", smc::kStructMethodSelector},
                                            {"input", RemoteWire::toHex(in.data(), in.size())},
                                            {"outputSize", smc::kBlockSize}});
        if (!reply) return platform::kIOReturnNoDevice;
        auto kr = reply->value("kr", platform::kIOReturnError);
        auto decoded = RemoteWire::fromHex(reply->value("output", std::string()));
        if (kr == platform::kIOReturnSuccess && (!decoded || decoded->size() < smc::kBlockSize)) return platform::kIOReturnError;
        if (decoded) out = std::move(*decoded);
        return kr;
    };
    std::vector<std::uint8_t> info, reply;
    std::string why;
    auto kr = call(smcBlock(key, smc::kCommandReadKeyInfo, 0), info);
    if (kr != platform::kIOReturnSuccess) {
        why = kr == platform::kIOReturnNoDevice ? lastError_ : format("the SMC call failed (0x%08x)", static_cast<unsigned>(kr));
    } else if (info[smc::kOffsetResult] != smc::kResultSuccess) {
        why = key + ": " + smcResultText(info[smc::kOffsetResult]);
    } else if (auto size = littleEndian32(info, smc::kOffsetDataSize); size != bytes.size()) {
        why = format("%s takes %u bytes, got %zu", key.c_str(), size, bytes.size());
    } else {
        kr = call(smcBlock(key, smc::kCommandWriteBytes, static_cast<std::uint32_t>(bytes.size()), bytes), reply);
        // A refused write points the user to the sudo form, which goes through the privileged
        // channel.
        if (kr == platform::kIOReturnNotPrivileged) {
            why = "writing " + key + " needs the privileged channel (kelvara-sim sudo smc write " + key + " ...)";
        } else if (kr != platform::kIOReturnSuccess) {
            why = kr == platform::kIOReturnNoDevice ? lastError_ : format("the SMC call failed (0x%08x)", static_cast<unsigned>(kr));
        } else if (reply[smc::kOffsetResult] != smc::kResultSuccess) {
            why = key + ": " + smcResultText(reply[smc::kOffsetResult]);
        }
    }
    // Closed on every path after a successful open, before why is checked.
    request("iokit.close", {{"connect", connect}});
    if (!why.empty()) return fail(why);
    std::fprintf(out_, "%s  written [%s]\n", key.c_str(), spaced(bytes).c_str());
    return 0;
}

int CliTool::sudo(std::vector<std::string> args) {
    // The privileged tool runs in the daemon's folder, not this one.
    if (auto inner = CliCommand::parse(args, nullptr); inner && inner->kind == CliCommand::Kind::Sign) {
        std::error_code ec;
        auto path = std::filesystem::absolute(inner->path, ec).lexically_normal();
        if (ec) return fail("sign: " + ec.message());
        args = {"sign", path.string(), "--identifier", inner->identifier};
        if (!inner->team.empty()) args.insert(args.end(), {"--team", inner->team});
        if (inner->flag) args.push_back("--developer-id");
    } else if (inner && inner->kind == CliCommand::Kind::Chown) {
        // For chown, the first two arguments are kept as given. Each later one is made absolute
        // when possible, and one that cannot be is sent as typed.
        for (std::size_t i = 2; i < args.size(); ++i) {
            std::error_code ec;
            auto path = std::filesystem::absolute(args[i], ec);
            if (!ec) args[i] = path.lexically_normal().string();
        }
    }
    // The privileged run may take up to 90 s. Its stdout and stderr are relayed, and its exit code
    // is returned, or 1 when the reply has none.
    auto reply = request("sudo", {{"argv", args}}, 90);
    if (!reply) return fail(lastError_);
    std::fputs(reply->value("stdout", std::string()).c_str(), out_);
    std::fputs(reply->value("stderr", std::string()).c_str(), err_);
    return reply->value("exitCode", 1);
}

int CliTool::sign(const CliCommand& c) {
    std::error_code ec;
    // The daemon is sent an absolute, normalised path, so the current folder does not matter to
    // it.
    auto path = std::filesystem::absolute(c.path, ec).lexically_normal();
    if (ec) return fail("sign: " + ec.message());
    auto reply = request("codesign.sign", {{"path", path.string()},
                                           {"identifier", c.identifier},
                                           {"team", c.team},
                                           {"developerId", c.flag}});
    if (!reply) return fail(lastError_);
    // An empty team is reported as self-signed.
    const std::string signer = c.team.empty() ? "self-signed" : "team " + c.team;
    std::fprintf(out_, "%s: signed as %s (%s%s), sha256 %s\n", path.c_str(), c.identifier.c_str(), signer.c_str(),
                 c.flag ? ", Developer ID" : "", reply->value("sha256", std::string()).c_str());
    return 0;
}

int CliTool::launchd(bool json) {
    auto reply = request("launchd.list");
    if (!reply) return fail(lastError_);
    // operator[] on the reply adds a null jobs entry when the reply has none. That null prints as
    // "null" in JSON mode and counts as empty in text mode.
    const auto& jobs = (*reply)["jobs"];
    if (json) {
        std::fprintf(out_, "%s\n", jobs.dump(2).c_str());
        return 0;
    }
    if (jobs.empty()) std::fputs("no launch daemons\n", out_);
    for (const auto& job : jobs) {
        std::string services;
        for (const auto& s : job.value("services", nlohmann::json::array())) {
            services += (services.empty() ? "" : ", ") + s.get<std::string>();
        }
        std::string state = job.value("state", std::string());
        // The pid is shown only when it is positive. A last exit is shown only when it is a
        // number.
        if (job.value("pid", 0) > 0) state += " (pid " + std::to_string(job.value("pid", 0)) + ")";
        const auto& lastExit = job["lastExit"];
        std::fprintf(out_, "%s: %s, %d start(s)%s%s\n  program:  %s (%s)\n  services: %s\n  from:     %s (%s)\n",
                     job.value("label", std::string()).c_str(), state.c_str(), job.value("runs", 0),
                     lastExit.is_number() ? (", last exit " + std::to_string(lastExit.get<int>())).c_str() : "",
                     job.value("registered", false) ? ", registered" : "",
                     job.value("program", std::string()).c_str(), job.value("programOwner", std::string()).c_str(),
                     services.c_str(), job.value("source", std::string()).c_str(),
                     job.value("sourceOwner", std::string()).c_str());
    }
    return 0;
}

int CliTool::notices(bool asJson) {
    auto reply = request("notices.list");
    if (!reply) return fail(lastError_);
    const json posted = reply->value("posted", json::array());
    if (asJson) {
        // A reply without status gives -1, which reads as "unknown".
        json out = {{"permission", permissionText(reply->value("status", -1))}, {"posted", posted}};
        std::fprintf(out_, "%s\n", out.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return 0;
    }
    std::fprintf(out_, "permission: %s\n", permissionText(reply->value("status", -1)));
    if (posted.empty()) std::fputs("no notices posted\n", out_);
    for (const auto& notice : posted) {
        // The posted time is read as seconds since the epoch, with any fractional part dropped.
        std::time_t when = static_cast<std::time_t>(notice.value("time", 0.0));
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
        std::fprintf(out_, "%s  %s%s\n    %s\n    %s\n", stamp, notice.value("identifier", std::string()).c_str(),
                     notice.value("shown", false) ? "" : " (replaced)", notice.value("title", std::string()).c_str(),
                     notice.value("body", std::string()).c_str());
    }
    return 0;
}

int CliTool::pasteboard(bool asJson) {
    auto reply = request("pasteboard.get");
    if (!reply) return fail(lastError_);
    // A missing or non-string text counts as an empty pasteboard in text mode. JSON mode prints it
    // as received.
    const json text = reply->value("text", json());
    if (asJson) {
        std::fprintf(out_, "%s\n", json{{"text", text}}.dump(2, ' ', false, json::error_handler_t::replace).c_str());
    } else if (text.is_string()) {
        std::fprintf(out_, "%s\n", text.get<std::string>().c_str());
    } else {
        std::fputs("the pasteboard is empty\n", out_);
    }
    return 0;
}

// Sends one of the smart-charge settings and prints the state that the daemon returns after the
// change.
int CliTool::nativeSettings(const std::string& op, json args) {
    auto reply = request(op, std::move(args));
    if (!reply) return fail(lastError_);
    auto state = SmartChargeState::fromJson(reply->value("state", json()));
    if (!state) return fail("kelvara-simd sent a smart-charge state this tool does not understand");
    std::fputs(state->toText().c_str(), out_);
    return 0;
}

int CliTool::native(bool asJson) {
    auto reply = request("powerui.state");
    if (!reply) return fail(lastError_);
    auto state = SmartChargeState::fromJson(reply->value("state", json()));
    if (!state) return fail("kelvara-simd sent a smart-charge state this tool does not understand");
    if (asJson) {
        std::fprintf(out_, "%s\n", state->toJson().dump(2).c_str());
        return 0;
    }
    std::fputs(state->toText().c_str(), out_);
    return 0;
}

int CliTool::port(const CliCommand& c) {
    // Without an attachment, the ports are listed. Otherwise one port is attached, and watts,
    // vendor, product and supply are sent only when they were given.
    if (c.attach.empty()) {
        auto reply = request("ports.list");
        if (!reply) return fail(lastError_);
        if (c.json) {
            std::fprintf(out_, "%s\n", reply->value("ports", json::array()).dump(2).c_str());
        } else {
            std::fputs(reply->value("text", std::string()).c_str(), out_);
        }
        return 0;
    }
    json args{{"port", c.portNumber}, {"attached", c.attach}};
    if (c.value) args["watts"] = *c.value;
    if (c.vendor) args["vendor"] = *c.vendor;
    if (c.product) args["product"] = *c.product;
    if (c.supplyMW) args["supplyMW"] = *c.supplyMW;
    if (!request("ports.attach", std::move(args))) return fail(lastError_);
    return 0;
}

}  // namespace kelvara::sim
