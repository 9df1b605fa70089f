#pragma once
// The daemon's requests about processes, the IOReport library and the
// displays:
//   process.list    {}                                   -> {processes: [...], self: Kelvara's pid}
//   process.add     {path, name?, watts, cpu, pid?}      -> {pid}
//   process.set     {pid, watts, cpu}                    -> {}
//   process.kill    {pid}                                -> {}
//   process.spawn   {count}                              -> {pids: [...]}
//   ioreport.state  {}                                   -> {library, frozen, failNext, droppedSymbols, groups, channels}
//   ioreport.sample {group}                              -> {symbols: [...], channels: [...]} or refused
//   ioreport.library {present} | ioreport.dropSymbol {name} | ioreport.freeze {on}
//   | ioreport.fail {count} | ioreport.reset {channel}   -> {}
//   display.list    {}                                   -> {displays: [{id, builtIn, main}], topologyError}
//   display.add     {display, builtIn, main} | display.remove {display} | display.topologyError {on} -> {}
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/Machine.h"
#include "sim/MachineDriver.h"

namespace kelvara::sim {

class EnergyRequests {
public:
    static bool handles(const std::string& op);
    // The reply; nullopt for a malformed request. The readings of counters
    // (process.list, ioreport.sample, ioreport.state) are as of now: the
    // driver catches the machine up first.
    static std::optional<nlohmann::json> handle(Machine& machine, MachineDriver& driver, const std::string& op,
                                                const nlohmann::json& request);
};

}  // namespace kelvara::sim
