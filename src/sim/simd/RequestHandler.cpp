/*
 * Answers the JSON requests of one client connection to the simulated Mac: handle() reads the
 * request's id and "op", sends the request to one method per area, and completes the reply with
 * "ok" and the same id. Those methods act on the shared Context: the machine, its driver, and the
 * optional launchd, code-signing identities, file owners and Shortcuts host. The handler also
 * keeps what this connection holds: open user-client handles, an event subscription, the power
 * assertions it created, a power-message registration and a Shortcuts registration. The destructor
 * gives all of these back, and holdsAnything reports whether any remain. Events reach the client
 * through the sendEvent_ callback given at construction.
 */
#include "sim/simd/RequestHandler.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "base/Format.h"
#include "base/Log.h"
#include "base/LoggedText.h"
#include "platform/sim/InProcessPowerAssertions.h"
#include "platform/sim/RemoteCodec.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/sim/RemoteWire.h"
#include "platform/sim/SimCodeSigning.h"
#include "sim/simd/EnergyRequests.h"
#include "sim/simd/RequestFields.h"
#include "sim/simd/SudoRunner.h"

namespace kelvara::sim {

using nlohmann::json;
using platform::sim::RemoteCodec;
using platform::sim::RemoteWire;
namespace remote = platform::sim::remote;
using namespace fields;

namespace {

// A command run with administrator privileges is stopped after this long.
constexpr double kAdminShellSeconds = 120;

// Builds the refusal for a value outside a Range, with %g keeping the bounds short; for a range
// from 1 to 100 and unit " %", what="level" reads "level must be from 1 to 100 %". An empty unit,
// as speed passes, puts nothing after the maximum.
json outOfRange(const char* what, const remote::Range& range, const char* unit) {
    return refused(format("%s must be from %g to %g%s", what, range.min, range.max, unit));
}

// Handles are unique across connections, so a stale one never names
// another client's user client.
std::atomic<platform::io_connect_t> g_nextConnect{0x1a03};

// The process's name, for people reading who holds an assertion.
std::string processName(int pid) {
    // Reads the kernel's short command name for the pid; when the file can't be opened or is
    // empty, getline leaves name empty.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    // The fallback keeps log lines readable for a process that has already gone, e.g. pid 4242
    // gives "pid 4242".
    return name.empty() ? "pid " + std::to_string(pid) : name;
}

// The single JSON shape for an assertion, shared by power.assert.list, power.idle and both
// refusals of sleep, so clients parse one form everywhere.
json assertionJson(const MachinePower::Assertion& a) {
    return {{"id", a.id}, {"pid", a.pid}, {"owner", a.owner}, {"type", a.type}, {"name", a.name}, {"level", a.level}};
}

}  // namespace

// privileged_ and peerPid_ stay fixed for the connection's life; every privilege check and every
// log of the caller's name reads them.
RequestHandler::RequestHandler(Context& context, bool privileged, int peerPid, std::function<void(json)> sendEvent)
    : context_(context), privileged_(privileged), peerPid_(peerPid), sendEvent_(std::move(sendEvent)),
      open_(g_nextConnect) {}

// Gives back everything the connection holds when it closes, whether or not the client released it
// first.
RequestHandler::~RequestHandler() {
    if (context_.intents) context_.intents->withdraw(intentsRegistration_);
    subscription_.reset();
    MachinePower& power = context_.machine.power();
    // Only ids created through power.assert.create and not yet released by the owner are still in
    // assertions_; the result of each release is ignored, so an id that power.assert.drop already
    // took is passed again without effect on this loop.
    for (auto id : assertions_) power.releaseAssertion(id);
    // Zero means never registered or already deregistered through power.deregister, which zeroes
    // the field.
    if (powerClient_) power.deregisterClient(powerClient_);
}

// True while the connection holds any resource the destructor would give back: an open handle, an
// active subscription, a Shortcuts registration, an assertion or a power client.
bool RequestHandler::holdsAnything() const {
    return open_.size() != 0 || subscription_.isActive() || intentsRegistration_ != 0 || !assertions_.empty() ||
           powerClient_ != 0;
}

// Returns the reply to send, or nullopt when the request has no unsigned id, names no known op, or
// is malformed.
std::optional<json> RequestHandler::handle(const json& request) {
    try {
        const json& id = member(request, "id");
        // Without an unsigned id no reply could be matched to the request, so none is made.
        if (!id.is_number_unsigned()) return std::nullopt;
        const std::string op = text(request, "op");
        json reply;
        // Ops are matched by exact name, or by prefix where rfind(prefix, 0) == 0 only succeeds
        // when op starts with the prefix; "powerui.x" does not start with "power." and so reaches
        // powerUIOp, not powerOp.
        if (op == "iokit.open") reply = iokitOpen(request);
        else if (op == "iokit.close") reply = iokitClose(request);
        else if (op == "iokit.call") reply = iokitCall(request);
        else if (op == "iokit.scalar") reply = iokitScalar(request);
        else if (op.rfind("power.", 0) == 0) reply = powerOp(op, request);
        else if (op == "screensaver.start") {
            context_.machine.power().startScreenSaver();
            // The log names the calling process, read from peerPid_.
            Log::writef("kelvara-simd", "screen saver started by %s", processName(peerPid_).c_str());
            reply = json::object();
        }
        else if (op == "iokit.registry") reply = registry(request);
        else if (op == "iokit.matching" || op == "iokit.parent" || op == "iokit.children" || op == "iokit.conforms" ||
                 op == "iokit.properties") {
            reply = registryWalk(op, request);
        }
        else if (op == "sysctl") reply = sysctl(request);
        else if (op == "status") reply = status();
        else if (op == "control") reply = control(request);
        else if (op == "subscribe") reply = subscribe();
        else if (op == "sudo") reply = sudo(request);
        else if (op == "codesign.sign") reply = codesignSign(request);
        else if (op == "codesign.identity") reply = codesignIdentity(request);
        else if (op == "codesign.file") {
            // Looks up the static code identity of a file; the reply is an empty object when
            // signing isn't available or the file has no known code, and otherwise carries the
            // identity and its sha256.
            const std::string path = text(request, "path");
            reply = json::object();
            auto code = context_.identities ? context_.identities->staticCodeOfFile(path) : std::nullopt;
            if (code) {
                reply["identity"] = platform::sim::SimCodeSigning::identityToJson(code->identity);
                reply["sha256"] = code->sha256;
            }
        }
        else if (op == "launchctl.bootstrap" || op == "launchctl.bootout" || op == "launchctl.kickstart") {
            reply = launchctlOp(op, request);
        }
        else if (op == "file.chown") reply = chown(request);
        else if (op == "osascript.admin") reply = adminShell(request);
        else if (op == "osascript.prompt") {
            // Kept in context_, not in the handler, so the choice outlives this request and
            // decides what later osascript.admin requests get.
            context_.adminPromptApproves = flag(request, "approve");
            Log::writef("kelvara-simd", "the administrator prompt is now %s",
                        context_.adminPromptApproves ? "approved" : "cancelled");
            reply = json::object();
        }
        else if (op.rfind("launchd.", 0) == 0) reply = launchdOp(op, request);
        else if (op == "pmset.get") reply = pmsetGet();
        else if (op == "pmset.set") reply = pmsetSet(request);
        else if (op.rfind("powerui.", 0) == 0) reply = powerUIOp(op, request);
        else if (op.rfind("notices.", 0) == 0) reply = noticesOp(op, request);
        else if (op.rfind("pasteboard.", 0) == 0) reply = pasteboardOp(op, request);
        else if (op.rfind("clock.", 0) == 0) reply = clockOp(op, request);
        else if (op.rfind("workspace.", 0) == 0) reply = workspaceOp(op, request);
        else if (op.rfind("intents.", 0) == 0) reply = intentsOp(op, request);
        else if (op.rfind("loginitems.", 0) == 0) reply = loginItemsOp(op, request);
        else if (op == "ports.list" || op == "ports.attach") reply = portsOp(op, request);
        else if (EnergyRequests::handles(op)) {
            // The energy requests read the machine and driver directly; an empty result from them
            // is passed on as no reply.
            auto energy = EnergyRequests::handle(context_.machine, context_.driver, op, request);
            if (!energy) return std::nullopt;
            reply = std::move(*energy);
        }
        else return std::nullopt;
        // A reply that already has an ok member keeps it; every other reply is marked ok true,
        // including one that only reports a non-success kr.
        if (!reply.contains("ok")) reply["ok"] = true;
        // The id is copied as the client sent it, so the client can match replies sent out of
        // order.
        reply["id"] = id;
        return reply;
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Opens a user client on a named service and returns its handle from open_.
json RequestHandler::iokitOpen(const json& request) {
    const std::string service = text(request, "service");
    // The type member is read only to require it as an unsigned 32-bit number; its value is not
    // used.
    unsigned32(request, "type");
    // NotFound both for a service with no user-client kind and for one the machine has no registry
    // entry for.
    if (!UserClientTable::hasUserClient(service) || context_.machine.registryEntries(service).empty()) {
        return {{"kr", platform::kIOReturnNotFound}};
    }
    return {{"kr", platform::kIOReturnSuccess}, {"connect", open_.open(service)}};
}

// An unknown or already closed handle gives kIOReturnNotOpen instead of a refusal.
json RequestHandler::iokitClose(const json& request) {
    auto handle = unsigned32(request, "connect");
    if (!open_.close(handle)) return {{"kr", platform::kIOReturnNotOpen}};
    return {{"kr", platform::kIOReturnSuccess}};
}

// Forwards a struct call to the SMC through a handle opened on AppleSMC; input and output travel
// as hex text.
json RequestHandler::iokitCall(const json& request) {
    auto handle = unsigned32(request, "connect");
    auto selector = unsigned32(request, "selector");
    auto input = RemoteWire::fromHex(text(request, "input"));
    auto outputSize = unsigned32(request, "outputSize");
    // Bad hex, or an output larger than a quarter of the message limit, is malformed; hex doubles
    // the size, so the largest output becomes half the limit in characters.
    if (!input || outputSize > remote::kMaxMessageBytes / 4) throw Malformed{};
    // The handle must be open and belong to AppleSMC; otherwise the kr from open_ is returned with
    // empty output.
    if (auto kr = open_.check(handle, "AppleSMC"); kr != platform::kIOReturnSuccess) {
        return {{"kr", kr}, {"output", ""}};
    }
    std::vector<std::uint8_t> output(outputSize);
    std::size_t size = outputSize;
    // size goes in as the buffer's capacity and smcCall may change it to the length it produced.
    auto kr = context_.machine.smcCall(privileged_, selector, input->data(), input->size(), output.data(), &size);
    // Clamping to outputSize means the vector never grows past the buffer: a reported 40 for a
    // 32-byte buffer keeps 32, a reported 8 cuts it to 8.
    output.resize(std::min<std::size_t>(size, outputSize));
    return {{"kr", kr}, {"output", RemoteWire::toHex(output)}};
}

// Forwards a scalar call to the power root domain through a handle opened on IOPMrootDomain.
json RequestHandler::iokitScalar(const json& request) {
    auto handle = unsigned32(request, "connect");
    auto selector = unsigned32(request, "selector");
    const json& list = member(request, "input");
    // At most 16 inputs, each an unsigned number; a signed or fractional entry is malformed.
    if (!list.is_array() || list.size() > 16) throw Malformed{};
    std::vector<std::uint64_t> input;
    for (const auto& v : list) {
        if (!v.is_number_unsigned()) throw Malformed{};
        input.push_back(v.get<std::uint64_t>());
    }
    if (auto kr = open_.check(handle, "IOPMrootDomain"); kr != platform::kIOReturnSuccess) return {{"kr", kr}};
    auto kr = context_.machine.power().rootDomainCall(privileged_, selector, input);
    // On success the log reads the first input: zero means clamshell sleep switched off, anything
    // else given back.
    if (kr == platform::kIOReturnSuccess) {
        Log::writef("kelvara-simd", "clamshell sleep %s by %s", input[0] == 0 ? "switched off" : "given back",
                    processName(peerPid_).c_str());
    }
    return {{"kr", kr}};
}

// Handles the "power." ops; each branch returns, and an unknown power op is malformed.
json RequestHandler::powerOp(const std::string& op, const json& request) {
    MachinePower& power = context_.machine.power();
    if (op == "power.assert.create") {
        const std::string type = text(request, "type");
        const std::string name = text(request, "name");
        const json& level = member(request, "level");
        if (!level.is_number_integer()) throw Malformed{};
        // Only the level kAssertionLevelOn and a known type are accepted; others get
        // kIOReturnBadArgument, not a refusal.
        if (level.get<std::int64_t>() != MachinePower::kAssertionLevelOn || !MachinePower::isKnownAssertionType(type)) {
            return {{"kr", platform::kIOReturnBadArgument}};
        }
        // The owner is recorded by process name so a list of assertions shows who holds each.
        auto id = power.createAssertion(peerPid_, processName(peerPid_), type, name);
        // Tracked so only this connection can release it by id, and so the destructor releases it
        // on close.
        assertions_.insert(id);
        return {{"kr", platform::kIOReturnSuccess}, {"assertion", id}};
    }
    if (op == "power.assert.release") {
        auto id = unsigned32(request, "assertion");
        // Only the owner releases by identifier; the system may have taken it already.
        if (assertions_.erase(id) == 0 || !power.releaseAssertion(id)) return {{"kr", platform::kIOReturnNotFound}};
        return {{"kr", platform::kIOReturnSuccess}};
    }
    if (op == "power.assert.byProcess") {
        json processes = json::array();
        // Assertions grouped by process, each list encoded with RemoteCodec.
        for (const auto& [pid, list] : platform::sim::InProcessPowerAssertions::byProcess(context_.machine)) {
            processes.push_back({{"pid", pid}, {"assertions", RemoteCodec::encode(list)}});
        }
        return {{"processes", std::move(processes)}};
    }
    if (op == "power.assert.list") {
        json list = json::array();
        for (const auto& a : power.assertions()) list.push_back(assertionJson(a));
        return {{"assertions", std::move(list)}};
    }
    // Releases any assertion, whoever owns it, as the system reclaiming it; the owner keeps the id
    // in its assertions_, so the owner's later release finds releaseAssertion false and gets
    // NotFound.
    if (op == "power.assert.drop") {
        auto id = unsigned32(request, "assertion");
        if (!power.releaseAssertion(id)) return refused(format("no assertion %u", id));
        Log::writef("kelvara-simd", "assertion %u reclaimed by the system", id);
        return json::object();
    }
    if (op == "power.register") {
        // One registration per connection; a repeated power.register does nothing more.
        if (!powerClient_) {
            // The callback captures a copy of sendEvent_, not the handler, and sends each power
            // message with its notification id as an event.
            powerClient_ = power.registerClient(processName(peerPid_), [send = sendEvent_](std::uint32_t m, std::uint32_t n) {
                send({{"event", "powerMessage"}, {"message", m}, {"notificationId", n}});
            });
        }
        return json::object();
    }
    if (op == "power.deregister") {
        // std::exchange zeroes powerClient_ before deregistering, so the destructor does not
        // deregister the same client again.
        if (powerClient_) power.deregisterClient(std::exchange(powerClient_, 0));
        return json::object();
    }
    if (op == "power.allow") {
        // The id is read before the registration check, so a request without it is malformed even
        // when unregistered.
        auto note = unsigned32(request, "notificationId");
        if (!powerClient_) return refused("not registered for power messages");
        power.allowPowerChange(powerClient_, note);
        return json::object();
    }
    if (op == "power.idle") {
        double secs = number(request, "seconds");
        // 7 * 86400 is 604800 seconds, one week, matching the refusal text.
        if (!(secs >= 0 && secs <= 7 * 86400)) return refused("idle must be from 0 to 604800 s");
        Log::writef("kelvara-simd", "user idle for %.0f s", secs);
        auto outcome = power.userIdle(seconds(secs));
        json reply = {{"displayOn", power.displayOn()}, {"sleepStarted", outcome.started}};
        // refusedBy appears only when an assertion kept the machine from sleeping.
        if (outcome.holder) reply["refusedBy"] = assertionJson(*outcome.holder);
        return reply;
    }
    if (op == "power.sleep") return sleepRequest(request);
    throw Malformed{};
}

// A forced request is passed to requestSleep as is; when an assertion holder blocks it, the reply
// names that assertion instead of the sleep state.
json RequestHandler::sleepRequest(const json& request) {
    const bool force = flag(request, "force");
    auto outcome = context_.machine.requestSleep(force);
    if (outcome.holder) {
        Log::writef("kelvara-simd", "idle sleep refused: %s holds \"%s\"", loggedText(outcome.holder->owner).c_str(),
                    loggedText(outcome.holder->name).c_str());
        return {{"refusedBy", assertionJson(*outcome.holder)}};
    }
    Log::write("kelvara-simd", force ? "sleep (forced)" : "idle sleep requested");
    // Reports whether the machine is sleeping after the request.
    return {{"sleeping", context_.machine.status().sleeping}};
}

// One encoded dictionary per registry entry of the service; an unknown service gives an empty
// list.
json RequestHandler::registry(const json& request) {
    json entries = json::array();
    for (const auto& dict : context_.machine.registryEntries(text(request, "service"))) {
        entries.push_back(RemoteCodec::encode(dict));
    }
    return {{"entries", std::move(entries)}};
}

// Lists of entries carry each entry's classes and properties, so that a walk
// costs one round trip per list rather than several per entry.
json RequestHandler::registryWalk(const std::string& op, const json& request) {
    // The tree is fetched once, so every record of one reply comes from the same tree.
    auto tree = context_.machine.ports().registry();
    // A record carries the entry, its class chain and, only when it has any, its properties.
    auto record = [&](RegistryTree::Id id) {
        json r{{"entry", id}, {"classes", tree->classChain(id)}};
        if (auto props = tree->properties(id)) r["properties"] = RemoteCodec::encode(*props);
        return r;
    };
    // The reply lists the ids under the given member name and their records in the same order.
    auto listReply = [&](const char* name, const std::vector<RegistryTree::Id>& ids) {
        json records = json::array();
        for (auto id : ids) records.push_back(record(id));
        return json{{name, ids}, {"records", std::move(records)}};
    };
    if (op == "iokit.matching") {
        const auto matched = tree->matching(text(request, "class"));
        auto it = request.find("tree");
        // Only a boolean "tree" set to true asks for the tree form; a missing or non-boolean
        // member falls back to the flat list and is not malformed.
        if (it == request.end() || !it->is_boolean() || !it->get<bool>()) return listReply("entries", matched);
        return treeReply(*tree, matched);
    }
    const json& entryValue = member(request, "entry");
    // Every op after matching needs an unsigned entry.
    if (!entryValue.is_number_unsigned()) throw Malformed{};
    const auto entry = entryValue.get<RegistryTree::Id>();
    if (op == "iokit.conforms") return {{"conforms", tree->conformsTo(entry, text(request, "class"))}};
    if (op == "iokit.properties") {
        auto props = tree->properties(entry);
        return props ? json{{"properties", RemoteCodec::encode(*props)}} : json::object();
    }
    // Only the service plane is modelled: in another plane children is empty and parent is absent.
    const bool servicePlane = text(request, "plane") == platform::kIOServicePlane;
    if (op == "iokit.children") {
        return listReply("children", servicePlane ? tree->children(entry) : std::vector<RegistryTree::Id>{});
    }
    auto parent = servicePlane ? tree->parent(entry) : std::nullopt;
    // No parent, as for a root or another plane, gives an empty object.
    return parent ? json{{"parent", *parent}, {"records", json::array({record(*parent)})}} : json::object();
}

// The matched entries with everything under each one's parent (its own
// subtree for a root), every record with its parent and children: a walk of
// the ports in one round trip.
json RequestHandler::treeReply(const RegistryTree& tree, const std::vector<RegistryTree::Id>& matched) {
    std::vector<RegistryTree::Id> order;
    std::set<RegistryTree::Id> seen;
    std::vector<RegistryTree::Id> stack;
    for (auto id : matched) {
        // The walk starts at the matched entry's parent, or at the entry itself for a root.
        const auto top = tree.parent(id).value_or(id);
        // A second match under an already walked parent adds nothing; two siblings matched give
        // one walk.
        if (seen.count(top)) continue;
        stack.push_back(top);
        while (!stack.empty()) {
            const auto next = stack.back();
            stack.pop_back();
            // insert's false return skips an id reached twice, so each record is emitted once.
            if (!seen.insert(next).second) continue;
            order.push_back(next);
            const auto children = tree.children(next);
            // Children are pushed in reverse so they pop in their own order: for P with children A
            // and B, the order is P, A and A's subtree, then B.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    json records = json::array();
    for (auto id : order) {
        const auto parent = tree.parent(id);
        json r{{"entry", id},
               {"classes", tree.classChain(id)},
               {"parent", parent ? json(*parent) : json(nullptr)},
               {"children", tree.children(id)}};
        if (auto props = tree.properties(id)) r["properties"] = RemoteCodec::encode(*props);
        records.push_back(std::move(r));
    }
    // entries keeps the matches in the order matching returned them, not the walk order.
    return {{"entries", matched}, {"records", std::move(records)}};
}

// Lists the ports, or changes what one port has attached.
json RequestHandler::portsOp(const std::string& op, const json& request) {
    MachinePorts& ports = context_.machine.ports();
    if (op == "ports.list") {
        auto list = ports.ports();
        return {{"ports", MachinePorts::toJson(list)}, {"text", MachinePorts::describe(list)}};
    }
    // Port and attachment are read for every attach, including "empty".
    const auto portNumber = unsigned32(request, "port");
    const std::string kind = text(request, "attached");
    PortAttachment a;
    if (kind == "charger") {
        a.kind = PortAttachment::Kind::charger;
        a.chargerWatts = number(request, "watts");
        // The charger's watts must lie in the adapter's range.
        if (!remote::kAdapterWattsRange.contains(a.chargerWatts)) {
            return outOfRange("charger watts", remote::kAdapterWattsRange, " W");
        }
    } else if (kind == "usb2" || kind == "usb3" || kind == "tb" || kind == "display") {
        a.kind = PortAttachment::Kind::device;
        a.device = kind == "usb2"   ? PortDevice::usb2
                   : kind == "usb3" ? PortDevice::usb3
                   : kind == "tb"   ? PortDevice::thunderbolt
                                    : PortDevice::display;
        // An optional 16-bit id: absent gives nullopt, present must be an unsigned number up to
        // 0xFFFF, so 0x10000 is malformed.
        auto id = [&](const char* name) -> std::optional<std::uint16_t> {
            if (!request.contains(name)) return std::nullopt;
            auto v = unsigned32(request, name);
            if (v > 0xFFFF) throw Malformed{};
            return static_cast<std::uint16_t>(v);
        };
        a.vendorID = id("vendor");
        a.productID = id("product");
        if (request.contains("supplyMW")) {
            double mw = number(request, "supplyMW");
            if (!remote::kPortSupplyRange.contains(mw)) return outOfRange("port supply", remote::kPortSupplyRange, " mW");
            // The checked value is truncated toward zero, e.g. 1500.7 mW becomes 1500.
            a.supplyMW = static_cast<std::int64_t>(mw);
        }
    } else if (kind != "empty") {
        throw Malformed{};
    }
    // Only done falls through to the log; the other outcomes become refusals naming the port.
    switch (ports.attach(static_cast<int>(portNumber), a)) {
        case MachinePorts::Change::done: break;
        case MachinePorts::Change::noSuchPort: return refused(format("there is no port %u", portNumber));
        case MachinePorts::Change::inlet:
            return refused(format("port %u is the adapter's inlet: use adapter in|out", portNumber));
    }
    Log::writef("kelvara-simd", "port %u: %s", portNumber, kind.c_str());
    return json::object();
}

// A name can yield a string, an integer, both, or neither, which leaves an empty object that is
// still a successful reply.
json RequestHandler::sysctl(const json& request) {
    const std::string name = text(request, "name");
    json reply = json::object();
    if (auto s = context_.machine.sysctlString(name)) reply["string"] = *s;
    if (auto i = context_.machine.sysctlInt(name)) reply["int"] = *i;
    return reply;
}

json RequestHandler::status() {
    return {{"status", context_.machine.status().toJson()}, {"speed", context_.driver.speed()}};
}

// Changes the simulated machine as a person at the desk would, by the "action" member; an unknown
// action is malformed.
json RequestHandler::control(const json& request) {
    Machine& m = context_.machine;
    const std::string action = text(request, "action");
    if (action == "adapter") {
        bool connected = flag(request, "connected");
        // Watts are applied only when plugging in with a watts member; setAdapterWatts is called
        // before setAdapterConnected.
        if (connected && request.contains("watts")) {
            double watts = number(request, "watts");
            if (!remote::kAdapterWattsRange.contains(watts)) return outOfRange("adapter watts", remote::kAdapterWattsRange, " W");
            m.setAdapterWatts(watts);
        }
        m.setAdapterConnected(connected);
        Log::writef("kelvara-simd", "adapter %s", connected ? "in" : "out");
    } else if (action == "level") {
        double percent = number(request, "percent");
        if (!remote::kLevelRange.contains(percent)) return outOfRange("level", remote::kLevelRange, " %");
        m.setHardwarePercent(percent);
        Log::writef("kelvara-simd", "level set to %.1f %%", percent);
    } else if (action == "temperature") {
        double celsius = number(request, "celsius");
        if (!remote::kTemperatureRange.contains(celsius)) return outOfRange("temperature", remote::kTemperatureRange, " C");
        m.setTemperature(celsius);
        Log::writef("kelvara-simd", "temperature set to %.1f C", celsius);
    } else if (action == "load") {
        double watts = number(request, "watts");
        if (!remote::kLoadRange.contains(watts)) return outOfRange("load", remote::kLoadRange, " W");
        m.setSystemLoad(watts);
        // The display and USB shares, each kept when not given.
        if (request.contains("display") || request.contains("usb")) {
            // The current split supplies whichever of display and usb is missing, so sending only
            // display keeps the USB share.
            const auto split = m.loadSplit();
            const double display = request.contains("display") ? number(request, "display") : split.display;
            const double usb = request.contains("usb") ? number(request, "usb") : split.usb;
            if (!remote::kLoadRange.contains(display)) return outOfRange("display", remote::kLoadRange, " W");
            if (!remote::kLoadRange.contains(usb)) return outOfRange("usb", remote::kLoadRange, " W");
            m.setLoadSplit(display, usb);
        }
        Log::writef("kelvara-simd", "system load set to %.1f W", watts);
    } else if (action == "sleep") {
        m.sleep();
        Log::write("kelvara-simd", "sleep");
    } else if (action == "wake") {
        m.wake();
        Log::write("kelvara-simd", "wake");
    } else if (action == "lid") {
        bool closed = flag(request, "closed");
        if (closed) {
            m.closeLid();
        } else {
            m.openLid();
        }
        Log::writef("kelvara-simd", "lid %s", closed ? "closed" : "opened");
    } else if (action == "speed") {
        double factor = number(request, "factor");
        // A factor the driver won't take gets the same out-of-range refusal as one outside
        // kSpeedRange.
        if (!remote::kSpeedRange.contains(factor) || !context_.driver.setSpeed(factor)) {
            return outOfRange("speed", remote::kSpeedRange, "");
        }
        Log::writef("kelvara-simd", "speed set to %g", factor);
    } else {
        throw Malformed{};
    }
    return json::object();
}

// Starts forwarding system events to this client, once per connection; later subscribes reuse the
// same subscription.
json RequestHandler::subscribe() {
    if (!subscription_.isActive()) {
        // Called on whichever thread caused the event; the session queues it.
        subscription_ = context_.machine.observe([send = sendEvent_](platform::SystemEvent e) {
            // Each event goes out by its name only.
            send({{"event", platform::systemEventName(e)}});
        });
    }
    return json::object();
}

// Runs a kelvara-sim command with sudo on behalf of the client; argv must be an array of strings
// only.
json RequestHandler::sudo(const json& request) {
    const json& list = member(request, "argv");
    if (!list.is_array()) throw Malformed{};
    std::vector<std::string> args;
    for (const auto& a : list) {
        if (!a.is_string()) throw Malformed{};
        args.push_back(a.get<std::string>());
    }
    // SudoRunner decides which argument lists it declines before anything runs or is logged.
    if (auto why = SudoRunner::refusal(args)) return refused(*why);
    std::string error;
    Log::write("kelvara-simd", "sudo kelvara-sim " + args.front());
    // The run gets the simulated root, the privileged channel and a 60 second limit; a failure to
    // run at all is a refusal, while a command that ran reports its exit code and output.
    auto result = SudoRunner::run(args, context_.root, context_.servePrivileged, seconds(60), &error);
    if (!result) return refused(error);
    return {{"exitCode", result->exitCode}, {"stdout", result->out}, {"stderr", result->err}};
}

// All four fields are read before the availability check, so a request missing one is malformed
// even when signing is unavailable.
json RequestHandler::codesignSign(const json& request) {
    const std::string path = text(request, "path");
    const std::string identifier = text(request, "identifier");
    const std::string team = text(request, "team");
    const bool developerID = flag(request, "developerId");
    if (!context_.identities) return refused("code signing is not available");
    // A relative or empty path is refused rather than resolved.
    if (path.empty() || path.front() != '/') return refused("sign: the path must be absolute");
    std::string error;
    // Whoever holds the privileged channel acts as the administrator.
    auto hash = context_.identities->sign(path, identifier, team, developerID, privileged_, &error);
    if (!hash) return refused(error);
    return {{"sha256", *hash}};
}

json RequestHandler::codesignIdentity(const json& request) {
    // pid must be an integer; a reply without identity means signing is unavailable or the process
    // is not known.
    const json& pid = member(request, "pid");
    if (!pid.is_number_integer()) throw Malformed{};
    json reply = json::object();
    if (!context_.identities) return reply;
    if (auto identity = context_.identities->identityOfProcess(pid.get<std::int64_t>())) {
        reply["identity"] = platform::sim::SimCodeSigning::identityToJson(*identity);
    }
    return reply;
}

// Handles the "launchd." ops against the simulated launchd, refusing all of them when the context
// has none.
json RequestHandler::launchdOp(const std::string& op, const json& request) {
    if (!context_.launchd) return refused("launchd is not available");
    Launchd& launchd = *context_.launchd;
    if (op == "launchd.list") {
        json jobs = json::array();
        for (const auto& job : launchd.list()) {
            jobs.push_back({{"label", job.label},
                            {"state", job.state},
                            {"pid", job.pid},
                            {"runs", job.runs},
                            {"lastExit", job.lastExit ? json(*job.lastExit) : json(nullptr)},
                            {"program", job.program},
                            {"services", job.services},
                            {"source", job.source},
                            {"registered", job.registered},
                            {"sourceOwner", job.sourceOwner},
                            {"programOwner", job.programOwner}});
        }
        return {{"jobs", std::move(jobs)}};
    }
    // Sets whether daemons need approval before running.
    if (op == "launchd.approval") {
        launchd.setApprovalRequired(flag(request, "required"));
        return json::object();
    }
    if (op == "launchd.approve") {
        std::string error;
        if (!launchd.approve(text(request, "label"), &error)) return refused(error);
        return json::object();
    }
    // Every op from here on names a plist, so an unknown op missing plist is malformed at this
    // read.
    const std::string plist = text(request, "plist");
    if (op == "launchd.status") return {{"status", static_cast<int>(launchd.status(plist))}};
    std::string error;
    if (op == "launchd.register") {
        if (!launchd.registerDaemon(plist, &error)) return refused(error);
    } else if (op == "launchd.unregister") {
        if (!launchd.unregisterDaemon(plist, &error)) return refused(error);
    } else {
        throw Malformed{};
    }
    // Register and unregister both answer with the plist's status afterward, as an integer.
    return {{"status", static_cast<int>(launchd.status(plist))}};
}

// The launchctl ops act only for a privileged connection; bootstrap takes a plist, bootout and
// kickstart a label, and kickstart also the kill flag.
json RequestHandler::launchctlOp(const std::string& op, const json& request) {
    if (!context_.launchd) return refused("launchd is not available");
    if (!privileged_) return refused("Operation not permitted");
    std::string error;
    bool done = false;
    if (op == "launchctl.bootstrap") {
        done = context_.launchd->bootstrap(text(request, "plist"), &error);
    } else if (op == "launchctl.bootout") {
        done = context_.launchd->bootout(text(request, "label"), &error);
    } else {
        done = context_.launchd->kickstart(text(request, "label"), flag(request, "kill"), &error);
    }
    if (!done) return refused(error);
    // Logged only when the operation succeeded.
    Log::writef("kelvara-simd", "%s by %s", op.c_str(), processName(peerPid_).c_str());
    return json::object();
}

// Changes a file's owner inside the simulated Mac for a privileged connection.
json RequestHandler::chown(const json& request) {
    if (!context_.owners) return refused("file owners are not available");
    const std::string path = text(request, "path");
    const std::string user = text(request, "user");
    const std::string group = text(request, "group");
    if (!privileged_) return refused("Operation not permitted");
    // A user is required; an empty group is passed on as is.
    if (path.empty() || path.front() != '/' || user.empty()) throw Malformed{};
    // The path is normalized first, so "..": root /sim/mac with path /sim/mac/../etc/x gives
    // /sim/etc/x, relative ../etc/x, and is refused.
    auto rel = std::filesystem::path(path).lexically_normal().lexically_relative(context_.root);
    if (rel.empty() || *rel.begin() == "..") return refused(path + ": not a file of this Mac");
    std::string error;
    if (!context_.owners->change(path, user, group, &error)) return refused(error);
    return json::object();
}

// Runs a shell command as administrator when the prompt is set to approve.
json RequestHandler::adminShell(const json& request) {
    const std::string command = text(request, "command");
    // Logged before the prompt is consulted, so cancelled requests are logged too.
    Log::writef("kelvara-simd", "%s asks for administrator privileges", processName(peerPid_).c_str());
    // A cancelled prompt is an ordinary reply with cancelled true, not a refusal.
    if (!context_.adminPromptApproves) return {{"cancelled", true}};
    std::string error;
    if (!context_.launchd) return refused("launchd is not available");
    Launchd& launchd = *context_.launchd;
    // The two hooks add the shell's pid to launchd's root processes when it starts and remove it
    // when it ends; the run stops after kAdminShellSeconds.
    auto result = SudoRunner::runShell(
        command, context_.root, [&launchd](int pid) { launchd.addRootProcess(pid); },
        [&launchd](int pid) { launchd.removeRootProcess(pid); }, seconds(kAdminShellSeconds), &error);
    if (!result) return refused(error);
    return {{"exitCode", result->exitCode}, {"stdout", result->out}, {"stderr", result->err}};
}

json RequestHandler::pmsetGet() {
    auto mode = context_.machine.lowPowerMode();
    bool onBattery = !context_.machine.status().adapterConnected;
    // onBattery is the adapter's connection state inverted.
    return {{"battery", mode.battery}, {"adapter", mode.adapter}, {"onBattery", onBattery}};
}

json RequestHandler::pmsetSet(const json& request) {
    const std::string scope = text(request, "scope");
    const bool enabled = flag(request, "enabled");
    // The scope is checked before privilege, so a bad scope is malformed even for an unprivileged
    // client.
    if (scope != "all" && scope != "battery" && scope != "adapter") throw Malformed{};
    if (!privileged_) return refused("must be run as root");
    // The first flag is true for "all" and "battery", the second for "all" and "adapter".
    context_.machine.setLowPowerMode(scope != "adapter", scope != "battery", enabled);
    Log::writef("kelvara-simd", "low power mode %s for %s", enabled ? "on" : "off", scope.c_str());
    return json::object();
}

// The smart-charge ops: state is always readable, every other op needs a Mac that offers the
// smart-charge client.
json RequestHandler::powerUIOp(const std::string& op, const json& request) {
    MachineSmartCharge& smart = context_.machine.smartCharge();
    if (op == "powerui.state") return {{"state", smart.state().toJson()}};
    if (!smart.state().classOffered) return refused("this Mac offers no smart-charge client");
    bool accepted = false;
    if (op == "powerui.setLimit") {
        const json& limit = member(request, "limit");
        // The limit must be an unsigned number up to 255 so it fits the byte it is stored in.
        if (!limit.is_number_unsigned() || limit.get<std::uint64_t>() > 255) throw Malformed{};
        auto value = limit.get<std::uint8_t>();
        // Each update lambda returns false to leave the state alone when the feature is
        // unsupported; accepted carries that result back to the client.
        accepted = smart.update([value](SmartChargeState& s) {
            if (!s.mclSupported) return false;
            s.limit = value;
            return true;
        });
        if (accepted) Log::writef("kelvara-simd", "native limit target set to %u %%", static_cast<unsigned>(value));
    } else if (op == "powerui.enableLimit") {
        accepted = smart.update([](SmartChargeState& s) {
            if (!s.mclSupported) return false;
            s.mclState = 1;
            return true;
        });
        if (accepted) Log::write("kelvara-simd", "native limit on");
    } else if (op == "powerui.userLimit" || op == "powerui.userOptimised") {
        // The System Settings forms reply with the whole state or a refusal, not with accepted.
        return systemSettingsOp(op, request);
    } else if (op == "powerui.smartCharging") {
        const bool enabled = flag(request, "enabled");
        accepted = smart.update([enabled](SmartChargeState& s) {
            if (!s.obcSupported) return false;
            s.smartChargingState = enabled ? 1 : 0;
            return true;
        });
        if (accepted) Log::writef("kelvara-simd", "optimised charging %s", enabled ? "on" : "off");
    } else {
        throw Malformed{};
    }
    return {{"accepted", accepted}};
}

// Applies the native limit or optimised charging as System Settings would, then returns the new
// state.
json RequestHandler::systemSettingsOp(const std::string& op, const json& request) {
    MachineSmartCharge& smart = context_.machine.smartCharge();
    const bool enabled = flag(request, "enabled");
    if (op == "powerui.userLimit") {
        int limit = 0;
        if (enabled) {
            const double value = number(request, "limit");
            // The limit must be in range and whole: 80 passes, 80.5 is refused.
            if (!remote::kNativeLimitRange.contains(value) || value != static_cast<int>(value)) {
                return outOfRange("native limit", remote::kNativeLimitRange, " %");
            }
            limit = static_cast<int>(value);
        }
        const bool done = smart.update([enabled, limit](SmartChargeState& s) {
            if (!s.mclSupported) return false;
            // Turning the limit off leaves the stored limit as it was and only clears mclState.
            if (enabled) s.limit = static_cast<std::uint8_t>(limit);
            s.mclState = enabled ? 1 : 0;
            return true;
        });
        if (!done) return refused("this Mac has no native charge limit");
        if (enabled) {
            Log::writef("kelvara-simd", "native limit set to %d %% in System Settings", limit);
        } else {
            Log::write("kelvara-simd", "native limit switched off in System Settings");
        }
    } else {
        const bool done = smart.update([enabled](SmartChargeState& s) {
            if (!s.obcSupported) return false;
            s.smartChargingState = enabled ? 1 : 0;
            return true;
        });
        if (!done) return refused("this Mac has no optimised battery charging");
        Log::writef("kelvara-simd", "optimised charging %s in System Settings", enabled ? "on" : "off");
    }
    // The firmware acts on the new limit at once.
    context_.machine.step(Duration::zero());
    return {{"state", smart.state().toJson()}};
}

// The Mac's time zone and wall clock: read, or moved as a user would.
json RequestHandler::clockOp(const std::string& op, const json& request) {
    MachineClock& clock = context_.machine.clock();
    if (op == "clock.timezone") {
        const std::string name = text(request, "name");
        if (!clock.setTimeZone(name)) return refused("no such time zone: " + name);
        Log::writef("kelvara-simd", "time zone set to %s", name.c_str());
    } else if (op == "clock.set") {
        const std::string when = text(request, "local");
        if (!clock.set(when)) return refused("not a wall time: " + when);
        Log::writef("kelvara-simd", "clock set to %s", when.c_str());
    } else if (op == "clock.shift") {
        const double by = number(request, "seconds");
        // 3.2e9 seconds is about 101 years either way.
        if (!std::isfinite(by) || std::fabs(by) > 3.2e9) return refused("shift out of range");
        clock.shift(Duration(by));
        Log::writef("kelvara-simd", "clock shifted by %+.0f s", by);
    } else if (op != "clock.get") {
        throw Malformed{};
    }
    // Every clock op answers with the zone, the offset and the current time as seconds since the
    // epoch, so a change is seen in the same reply.
    return {{"timeZone", clock.timeZone()},
            {"offset", clock.offset().count()},
            {"now", std::chrono::duration<double>(clock.now().time_since_epoch()).count()}};
}

// Handles the "notices." ops on the simulated notification centre.
json RequestHandler::noticesOp(const std::string& op, const json& request) {
    MachineNotices& notices = context_.machine.notices();
    if (op == "notices.authorization") return {{"status", static_cast<int>(notices.authorizationStatus())}};
    if (op == "notices.request") {
        // alert and sound are read only to require them as booleans; their values are not passed
        // on.
        flag(request, "alert");
        flag(request, "sound");
        bool granted = notices.requestAuthorization();
        return {{"granted", granted}, {"status", static_cast<int>(notices.authorizationStatus())}};
    }
    if (op == "notices.add") {
        platform::NotificationRequest notice;
        notice.identifier = text(request, "identifier");
        notice.content.title = text(request, "title");
        notice.content.body = text(request, "body");
        notice.content.defaultSound = flag(request, "sound");
        Log::writef("kelvara-simd", "notice %s: %s", loggedText(notice.identifier).c_str(),
                    loggedText(notice.content.title).c_str());
        // A refused post is an ordinary reply carrying the refusal, not a refused request.
        if (auto refusal = notices.post(std::move(notice))) return {{"refusal", *refusal}};
        return json::object();
    }
    if (op == "notices.list") {
        auto posted = notices.posted();
        // A notice is still shown when no later one took its identifier.
        std::map<std::string, std::size_t> last;
        // For posts A, B, A, last[A] is 2, so the first A reports shown false and the second true.
        for (std::size_t i = 0; i < posted.size(); ++i) last[posted[i].request.identifier] = i;
        json list = json::array();
        for (std::size_t i = 0; i < posted.size(); ++i) {
            const auto& n = posted[i];
            list.push_back({{"time", std::chrono::duration<double>(n.time.time_since_epoch()).count()},
                            {"identifier", n.request.identifier},
                            {"title", n.request.content.title},
                            {"body", n.request.content.body},
                            {"sound", n.request.content.defaultSound},
                            {"shown", last[n.request.identifier] == i}});
        }
        return {{"status", static_cast<int>(notices.authorizationStatus())}, {"posted", std::move(list)}};
    }
    throw Malformed{};
}

// The pasteboard holds text only; get returns null when nothing is set.
json RequestHandler::pasteboardOp(const std::string& op, const json& request) {
    MachinePasteboard& pasteboard = context_.machine.pasteboard();
    if (op == "pasteboard.clear") {
        pasteboard.clear();
        return json::object();
    }
    if (op == "pasteboard.set") {
        pasteboard.setText(text(request, "text"));
        Log::writef("kelvara-simd", "pasteboard set by %s", processName(peerPid_).c_str());
        return json::object();
    }
    if (op == "pasteboard.get") {
        auto current = pasteboard.text();
        return {{"text", current ? json(*current) : json(nullptr)}};
    }
    throw Malformed{};
}

json RequestHandler::workspaceOp(const std::string& op, const json& request) {
    MachineWorkspace& workspace = context_.machine.workspace();
    if (op == "workspace.open") {
        const std::string url = text(request, "url");
        // An URL with no application for it is still recorded and logged, with accepted false.
        const bool accepted = workspace.open(url);
        Log::writef("kelvara-simd", "%s asked to open %s%s", processName(peerPid_).c_str(), loggedText(url).c_str(),
                    accepted ? "" : " (no application for it)");
        return {{"accepted", accepted}};
    }
    if (op == "workspace.opened") {
        json list = json::array();
        for (const auto& o : workspace.opened()) {
            list.push_back({{"time", std::chrono::duration<double>(o.time.time_since_epoch()).count()},
                            {"url", o.url},
                            {"accepted", o.accepted}});
        }
        return {{"opened", std::move(list)}};
    }
    if (op == "workspace.apps") {
        json list = json::array();
        for (const auto& app : workspace.runningApplications()) {
            list.push_back({{"pid", app.pid},
                            {"bundleIdentifier", app.bundleIdentifier},
                            {"bundlePath", app.bundlePath},
                            {"localizedName", app.localizedName}});
        }
        return {{"apps", std::move(list)}};
    }
    if (op == "workspace.launch") {
        const std::string bundle = text(request, "bundleIdentifier");
        if (bundle.empty()) return refused("a bundle identifier is needed");
        std::optional<std::string> name;
        std::optional<std::string> path;
        // name and path are optional and passed on as absent when not given.
        if (request.contains("name")) name = text(request, "name");
        if (request.contains("path")) path = text(request, "path");
        return {{"pid", workspace.launch(bundle, name, path)}};
    }
    if (op == "workspace.quit") {
        const std::string bundle = text(request, "bundleIdentifier");
        if (!workspace.quit(bundle)) return refused(bundle + " is not running");
        return json::object();
    }
    throw Malformed{};
}

// Handles the "intents." ops on the Shortcuts host; without one, every op is refused.
json RequestHandler::intentsOp(const std::string& op, const json& request) {
    if (!context_.intents) return refused("this Mac has no Shortcuts host");
    IntentsHost& host = *context_.intents;
    if (op == "intents.register") {
        std::string error;
        // The catalogue is passed on as sent, and the host gets sendEvent_ so it can push runs to
        // this client.
        auto registration = host.registerApplication(member(request, "catalogue"), sendEvent_, &error);
        if (registration == 0) return refused(error);
        intentsRegistration_ = registration;
        Log::writef("kelvara-simd", "%s registered its Shortcuts actions", processName(peerPid_).c_str());
        return json::object();
    }
    if (op == "intents.withdraw") {
        // std::exchange zeroes the registration, so the destructor does not withdraw it again.
        host.withdraw(std::exchange(intentsRegistration_, 0));
        return json::object();
    }
    if (op == "intents.catalogue") {
        if (!host.isPresent()) return refused("this system has no Shortcuts (macOS 13 or later)");
        auto catalogue = host.catalogue();
        if (!catalogue) return refused("no application has registered actions");
        return {{"catalogue", *catalogue}};
    }
    if (op == "intents.run") {
        std::string error;
        // parameters defaults to an empty object when the request has none.
        auto answer = host.run(text(request, "type"), request.value("parameters", json::object()), &error);
        if (!answer) return refused(error);
        return {{"answer", *answer}};
    }
    if (op == "intents.answer") {
        const json& runId = member(request, "runId");
        if (!runId.is_number_unsigned()) throw Malformed{};
        // The answer is matched with this connection's registration and the run's id.
        if (!host.answer(intentsRegistration_, runId.get<std::uint64_t>(), member(request, "answer"))) {
            return refused("that run is no longer awaited");
        }
        return json::object();
    }
    throw Malformed{};
}

// Handles the "loginitems." ops on the simulated login items and agents.
json RequestHandler::loginItemsOp(const std::string& op, const json& request) {
    MachineLoginItems& items = context_.machine.loginItems();
    if (op == "loginitems.status") {
        return {{"status", static_cast<int>(items.status(text(request, "bundleIdentifier")))}};
    }
    if (op == "loginitems.register" || op == "loginitems.unregister") {
        const std::string bundle = text(request, "bundleIdentifier");
        if (bundle.empty()) return refused("a bundle identifier is needed");
        const bool registering = op == "loginitems.register";
        if (!(registering ? items.registerItem(bundle) : items.unregisterItem(bundle))) {
            return refused("不允许此操作");
        }
        Log::writef("kelvara-simd", "%s %s login item %s", processName(peerPid_).c_str(),
                    registering ? "registered" : "unregistered", loggedText(bundle).c_str());
        // Register and unregister answer with the item's status afterward, as an integer.
        return {{"status", static_cast<int>(items.status(bundle))}};
    }
    if (op == "loginitems.list") {
        json list = json::array();
        for (const auto& item : items.items()) {
            list.push_back({{"bundleIdentifier", item.bundleIdentifier}, {"status", static_cast<int>(item.status)}});
        }
        json agents = json::array();
        for (const auto& agent : items.agents()) {
            agents.push_back({{"label", agent.label}, {"plist", agent.plistPath}, {"program", agent.program}});
        }
        // The list reply also carries the approval and refuse switches that the two ops below set.
        return {{"items", std::move(list)},
                {"agents", std::move(agents)},
                {"approval", items.requiresApproval()},
                {"refuse", items.refuses()}};
    }
    if (op == "loginitems.approval") {
        items.setRequiresApproval(flag(request, "on"));
        return json::object();
    }
    if (op == "loginitems.refuse") {
        items.setRefuses(flag(request, "on"));
        return json::object();
    }
    if (op == "loginitems.load") {
        // The agent is built from its label, plist path and program, all required.
        items.loadAgent({text(request, "label"), text(request, "plist"), text(request, "program")});
        return json::object();
    }
    if (op == "loginitems.unload") {
        if (!items.unloadAgent(text(request, "plist"))) return refused("Could not find specified service");
        return json::object();
    }
    throw Malformed{};
}

}  // namespace kelvara::sim
