/*
 * Opens the simulated IOReport library only for kLibraryPath and only when the machine reports it
 * present, otherwise returning nullptr. The backend's lambdas capture the machine's ioreport by
 * reference, so the returned library must not outlive the machine.
 */
#include "platform/sim/InProcessIOReport.h"

#include "platform/sim/SimIOReportLibrary.h"

namespace kelvara::platform::sim {

std::shared_ptr<IOReportLibrary> InProcessIOReport::open(const std::string& path) {
    auto& ioreport = machine_.ioreport();
    if (path != kLibraryPath || !ioreport.libraryPresent()) return nullptr;
    SimIOReportLibrary::Backend backend;
    backend.hasSymbol = [&ioreport](const std::string& name) { return ioreport.hasSymbol(name); };
    backend.hasGroup = [&ioreport](const std::string& group) { return ioreport.hasGroup(group); };
    backend.sampleGroup = [&ioreport](const std::string& group) -> std::optional<std::vector<IOReportChannelSample>> {
        auto channels = ioreport.sample(group);
        // An unknown group yields nullopt rather than an empty sample list.
        if (!channels) return std::nullopt;
        std::vector<IOReportChannelSample> out;
        out.reserve(channels->size());
        for (const auto& c : *channels) {
            IOReportChannelSample s;
            s.channelName = c.name;
            s.subGroup = c.subgroup;
            // An empty unit leaves unitLabel unset.
            if (!c.unit.empty()) s.unitLabel = c.unit;
            s.format = c.format;
            s.integerValue = c.value;
            out.push_back(std::move(s));
        }
        return out;
    };
    return std::make_shared<SimIOReportLibrary>(std::move(backend));
}

}  // namespace kelvara::platform::sim
