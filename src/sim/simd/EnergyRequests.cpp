/*
 * Answers the daemon's process.*, ioreport.* and display.* requests against the Machine. handle
 * chooses one of three dispatchers by the op's prefix. Each dispatcher matches the whole op and
 * returns either a reply object or a refusal built by refused. An op that no dispatcher knows
 * throws Malformed. handle turns Malformed and any nlohmann json exception into nullopt, the
 * answer for a malformed request.
 */
#include "sim/simd/EnergyRequests.h"

#include <cstdint>

#include "base/Log.h"
#include "sim/simd/RequestFields.h"

namespace kelvara::sim {

namespace {

using json = nlohmann::json;

using namespace fields;

// Wall-clock seconds since the epoch, given to processes.add as the new process's start time.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

json processOp(Machine& machine, MachineDriver& driver, const std::string& op, const json& request) {
    auto& processes = machine.processes();
    if (op == "process.list") {
        driver.catchUp();
        return {{"processes", MachineProcesses::toJson(processes.list())}, {"self", processes.kelvaraPid()}};
    }
    if (op == "process.add") {
        const std::string path = text(request, "path");
        // An empty or relative path is refused before anything is added.
        if (path.empty() || path.front() != '/') return refused("the path must be absolute");
        const double watts = number(request, "watts");
        const double cpu = number(request, "cpu");
        std::optional<std::int32_t> pid;
        // A pid is passed only when the request names one; otherwise add receives nullopt.
        if (request.contains("pid")) pid = static_cast<std::int32_t>(integer(request, "pid"));
        const std::string name = request.contains("name") ? text(request, "name") : std::string();
        auto added = processes.add(path, name, watts, cpu, nowSeconds(), pid);
        if (!added) return refused("no such free process id, or watts or cpu out of range");
        // Inside an application bundle it may run as that application too.
        if (request.contains("appName")) {
            // Trace of "/Applications/Foo.app/Contents/MacOS/foo": the bundle is
            // "/Applications/Foo.app", the folder is "Foo.app", and "local.Foo" is launched with
            // the request's appName. This check runs after the process has already been added.
            const auto app = path.find(".app/");
            if (app == std::string::npos) return refused("--app-name needs a path inside an .app");
            const std::string bundle = path.substr(0, app + 4);
            const std::string folder = bundle.substr(bundle.find_last_of('/') + 1);
            machine.workspace().launch("local." + folder.substr(0, folder.size() - 4), text(request, "appName"), bundle);
        }
        Log::writef("kelvara-simd", "process %d started: %s", *added, path.c_str());
        return {{"pid", *added}};
    }
    if (op == "process.set") {
        const auto pid = static_cast<std::int32_t>(integer(request, "pid"));
        if (!processes.set(pid, number(request, "watts"), number(request, "cpu"))) {
            return refused("no process " + std::to_string(pid) + ", or watts or cpu out of range");
        }
        return json::object();
    }
    if (op == "process.kill") {
        const auto pid = static_cast<std::int32_t>(integer(request, "pid"));
        if (!processes.kill(pid)) return refused("no process " + std::to_string(pid));
        Log::writef("kelvara-simd", "process %d ended", pid);
        return json::object();
    }
    if (op == "process.spawn") {
        const std::int64_t count = integer(request, "count");
        // Bounds the loop to between 1 and 5000 additions.
        if (count < 1 || count > 5000) return refused("count must be from 1 to 5000");
        json pids = json::array();
        for (std::int64_t i = 0; i < count; ++i) {
            const std::string path = "/usr/libexec/filler" + std::to_string(i);
            // Each filler has cpu 0.2 and watts that cycle in 0.01 steps from 0 to 0.06; for
            // example i=9 gives 0.02. A failed add is skipped, so pids can be shorter than count.
            if (auto pid = processes.add(path, "", 0.01 * static_cast<double>(i % 7), 0.2, nowSeconds())) pids.push_back(*pid);
        }
        return {{"pids", std::move(pids)}};
    }
    throw Malformed{};
}

json ioreportOp(Machine& machine, MachineDriver& driver, const std::string& op, const json& request) {
    auto& ioreport = machine.ioreport();
    if (op == "ioreport.state" || op == "ioreport.sample") driver.catchUp();
    if (op == "ioreport.state") return ioreport.toJson();
    if (op == "ioreport.sample") {
        auto channels = ioreport.sample(text(request, "group"));
        if (!channels) return refused("no sample");
        json symbols = json::array();
        // Lists, in exportedSymbols order, only the names for which hasSymbol is true.
        for (const auto& name : MachineIOReport::exportedSymbols()) {
            if (ioreport.hasSymbol(name)) symbols.push_back(name);
        }
        json list = json::array();
        for (const auto& c : *channels) {
            list.push_back({{"subgroup", c.subgroup}, {"name", c.name}, {"unit", c.unit}, {"format", c.format},
                            {"value", c.value}});
        }
        return {{"symbols", std::move(symbols)}, {"channels", std::move(list)}};
    }
    if (op == "ioreport.library") {
        ioreport.setLibraryPresent(flag(request, "present"));
        return json::object();
    }
    if (op == "ioreport.dropSymbol") {
        const std::string name = text(request, "name");
        if (!ioreport.dropSymbol(name)) return refused("the library exports no " + name);
        return json::object();
    }
    if (op == "ioreport.freeze") {
        ioreport.setFrozen(flag(request, "on"));
        return json::object();
    }
    if (op == "ioreport.fail") {
        const std::int64_t count = integer(request, "count");
        // Bounds the queued sample failures to between 0 and 1000.
        if (count < 0 || count > 1000) return refused("count must be from 0 to 1000");
        ioreport.failNextSamples(static_cast<int>(count));
        return json::object();
    }
    if (op == "ioreport.reset") {
        const std::string channel = text(request, "channel");
        if (!ioreport.resetChannel(channel)) return refused("no channel " + channel);
        return json::object();
    }
    throw Malformed{};
}

json displayOp(Machine& machine, const std::string& op, const json& request) {
    auto& displays = machine.displays();
    if (op == "display.list") {
        json list = json::array();
        for (const auto& d : displays.list()) list.push_back({{"id", d.id}, {"builtIn", d.builtIn}, {"main", d.main}});
        return {{"displays", std::move(list)}, {"topologyError", displays.topologyError()}};
    }
    if (op == "display.add") {
        const std::int64_t id = integer(request, "display");
        // Refusing 0 and anything above UINT32_MAX keeps the cast to uint32 from changing the id.
        if (id < 1 || id > UINT32_MAX) return refused("the display id must be a positive 32-bit number");
        displays.add({static_cast<std::uint32_t>(id), flag(request, "builtIn"), flag(request, "main")});
        return json::object();
    }
    if (op == "display.remove") {
        const std::int64_t id = integer(request, "display");
        // An out-of-range id is refused as "no display" without calling remove.
        if (id < 1 || id > UINT32_MAX || !displays.remove(static_cast<std::uint32_t>(id))) {
            return refused("no display " + std::to_string(id));
        }
        return json::object();
    }
    if (op == "display.topologyError") {
        displays.setTopologyError(flag(request, "on"));
        return json::object();
    }
    throw Malformed{};
}

}  // namespace

bool EnergyRequests::handles(const std::string& op) {
    // rfind(prefix, 0) == 0 tests whether op starts with prefix.
    return op.rfind("process.", 0) == 0 || op.rfind("ioreport.", 0) == 0 || op.rfind("display.", 0) == 0;
}

std::optional<json> EnergyRequests::handle(Machine& machine, MachineDriver& driver, const std::string& op,
                                           const json& request) {
    try {
        if (op.rfind("process.", 0) == 0) return processOp(machine, driver, op, request);
        if (op.rfind("ioreport.", 0) == 0) return ioreportOp(machine, driver, op, request);
        // Any op that is neither process. nor ioreport. lands here; one that is not a display op
        // throws Malformed and yields nullopt.
        return displayOp(machine, op, request);
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}  // namespace kelvara::sim
