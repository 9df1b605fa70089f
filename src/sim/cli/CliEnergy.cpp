// kelvara-sim's commands for the processes, the IOReport library and the displays.
#include "base/Format.h"
#include "sim/MachineProcesses.h"
#include "sim/cli/CliEnergyCommand.h"
#include "sim/cli/CliTool.h"

namespace kelvara::sim {

using nlohmann::json;

// Parses the energy words into an operation, sends it to the daemon through request, and prints
// the reply in the form the parsed command chose; returns 0 once printed, or fail's result on bad
// words or a failed request.
int CliTool::energy(const CliCommand& command) {
    std::string why;
    auto c = CliEnergyCommand::parse(command.energyWords, &why);
    if (!c) return fail(why);
    auto reply = request(c->op, c->args);
    // A failed request is reported with the text request left in lastError_.
    if (!reply) return fail(lastError_);
    using Output = CliEnergyCommand::Output;
    switch (c->output) {
        case Output::done: std::fputs("done\n", out_); break;
        case Output::pid: std::fprintf(out_, "%d\n", reply->value("pid", 0)); break;
        // The count is the length of the reply's pids array, so a reply without one prints "0
        // processes started".
        case Output::pids: std::fprintf(out_, "%zu processes started\n", reply->value("pids", json::array()).size()); break;
        case Output::processes: {
            const json list = reply->value("processes", json::array());
            if (c->json) {
                // Invalid UTF-8 in process names is replaced during the dump instead of throwing.
                std::fprintf(out_, "%s\n", list.dump(2, ' ', false, json::error_handler_t::replace).c_str());
                break;
            }
            for (const auto& p : list) {
                // Each row shows pid, watts, processor percent and then the path, or the name when
                // the path is missing or empty; pid 412 at 1.5 W and 3% prints "   412    1.50 W
                // 3.0%  " followed by that text.
                std::fprintf(out_, "%6d  %6.2f W  %5.1f%%  %s\n", p.value("pid", 0), p.value("watts", 0.0),
                             p.value("cpu", 0.0), p.value("path", std::string()).empty()
                                                      ? p.value("name", std::string()).c_str()
                                                      : p.value("path", std::string()).c_str());
            }
            std::fprintf(out_, "Kelvara runs as pid %d\n", reply->value("self", 0));
            break;
        }
        case Output::ioreport: {
            if (c->json) {
                // The JSON form dumps the whole reply, not only the channels.
                std::fprintf(out_, "%s\n", reply->dump(2, ' ', false, json::error_handler_t::replace).c_str());
                break;
            }
            // One summary line; a reply with library true, frozen false and failNext 3 prints
            // "library: present, next 3 samples fail".
            std::fprintf(out_, "library: %s%s%s\n", reply->value("library", false) ? "present" : "absent",
                         reply->value("frozen", false) ? ", counters frozen" : "",
                         reply->value("failNext", 0) > 0 ? format(", next %d samples fail", reply->value("failNext", 0)).c_str() : "");
            for (const auto& s : reply->value("droppedSymbols", json::array())) {
                std::fprintf(out_, "missing symbol: %s\n", s.get<std::string>().c_str());
            }
            const json channels = reply->value("channels", json::array());
            if (channels.empty()) std::fputs("no \"Energy Model\" group\n", out_);
            for (const auto& ch : channels) {
                // A channel without a value field is listed with "(not a counter)" instead of a
                // number.
                const std::string value = ch.contains("value") ? std::to_string(ch.value("value", 0LL)) : "(not a counter)";
                std::fprintf(out_, "%-14s %-14s %-4s %s\n", ch.value("subgroup", std::string()).c_str(),
                             ch.value("name", std::string()).c_str(), ch.value("unit", std::string()).c_str(),
                             value.c_str());
            }
            break;
        }
        case Output::displays: {
            if (c->json) {
                std::fprintf(out_, "%s\n", reply->dump(2).c_str());
                break;
            }
            // The topology error is printed first, and any displays in the reply are still listed
            // after it.
            if (reply->value("topologyError", false)) std::fputs("reading the display list fails\n", out_);
            for (const auto& d : reply->value("displays", json::array())) {
                std::fprintf(out_, "display %u%s%s\n", d.value("id", 0u), d.value("builtIn", false) ? " built-in" : "",
                             d.value("main", false) ? " main" : "");
            }
            break;
        }
    }
    return 0;
}

}  // namespace kelvara::sim
