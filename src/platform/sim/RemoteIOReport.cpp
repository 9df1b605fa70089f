/*
 * Opens the simulated IOReport library by asking the daemon once for its state and building a
 * SimIOReportLibrary backend from three callbacks. The callbacks share one Exports object: symbol
 * and group checks read it, and every sample replaces its symbol set with the names the sample
 * reply brings. Groups are filled only at open time, while symbols follow the latest answer.
 */
#include "platform/sim/RemoteIOReport.h"

#include <mutex>
#include <set>

#include "platform/sim/SimIOReportLibrary.h"

namespace kelvara::platform::sim {

namespace {

// What the library exports, as of the last answer from the daemon.
struct Exports {
    // Guards both sets, because the callbacks may run on any thread.
    std::mutex mutex;
    std::set<std::string> symbols;
    std::set<std::string> groups;

    // Replaces the set wholesale and skips non-string names silently.
    void setSymbols(const nlohmann::json& list) {
        std::lock_guard lock(mutex);
        symbols.clear();
        for (const auto& s : list) {
            if (s.is_string()) symbols.insert(s.get<std::string>());
        }
    }
};

}  // namespace

std::shared_ptr<IOReportLibrary> RemoteIOReport::open(const std::string& path) {
    // Any other path is treated as absent, as is a daemon that does not answer within kTimeout.
    if (path != kLibraryPath) return nullptr;
    auto state = link_->request("ioreport.state", nlohmann::json::object(), nullptr, seconds(kTimeout));
    // A missing or non-boolean "library" field counts as no library.
    if (!state || !state->is_object() || !state->value("library", false)) return nullptr;
    auto exports = std::make_shared<Exports>();
    {
        nlohmann::json symbols = nlohmann::json::array();
        std::set<std::string> dropped;
        for (const auto& d : state->value("droppedSymbols", nlohmann::json::array())) {
            if (d.is_string()) dropped.insert(d.get<std::string>());
        }
        // Exported symbols are this fixed set minus whatever the daemon lists as dropped.
        for (const char* name : {"IOReportCopyChannelsInGroup", "IOReportCreateSubscription", "IOReportCreateSamples",
                                 "IOReportIterate", "IOReportChannelGetChannelName", "IOReportChannelGetSubGroup",
                                 "IOReportChannelGetUnitLabel", "IOReportChannelGetFormat",
                                 "IOReportSimpleGetIntegerValue"}) {
            if (!dropped.count(name)) symbols.push_back(name);
        }
        exports->setSymbols(symbols);
        for (const auto& g : state->value("groups", nlohmann::json::array())) {
            if (g.is_string()) exports->groups.insert(g.get<std::string>());
        }
    }
    SimIOReportLibrary::Backend backend;
    backend.hasSymbol = [exports](const std::string& name) {
        std::lock_guard lock(exports->mutex);
        return exports->symbols.count(name) > 0;
    };
    backend.hasGroup = [exports](const std::string& group) {
        std::lock_guard lock(exports->mutex);
        return exports->groups.count(group) > 0;
    };
    backend.sampleGroup = [link = link_, exports](const std::string& group)
        -> std::optional<std::vector<IOReportChannelSample>> {
        // Each call to this callback is one round trip that brings every channel of the group.
        auto reply = link->request("ioreport.sample", {{"group", group}}, nullptr, seconds(kTimeout));
        if (!reply || !reply->is_object()) return std::nullopt;
        try {
            // Symbols are refreshed before the channels are parsed, so a reply with good symbols
            // but bad channels still updates them.
            exports->setSymbols(reply->at("symbols"));
            std::vector<IOReportChannelSample> out;
            for (const auto& c : reply->at("channels")) {
                IOReportChannelSample s;
                s.channelName = c.at("name").get<std::string>();
                s.subGroup = c.at("subgroup").get<std::string>();
                auto unit = c.at("unit").get<std::string>();
                // An empty unit leaves unitLabel unset rather than holding an empty string.
                if (!unit.empty()) s.unitLabel = std::move(unit);
                s.format = c.at("format").get<std::int32_t>();
                s.integerValue = c.at("value").get<std::int64_t>();
                out.push_back(std::move(s));
            }
            return out;
        } catch (const nlohmann::json::exception&) {
            // Any missing or ill-typed field fails the whole sample, not just one channel.
            return std::nullopt;
        }
    };
    return std::make_shared<SimIOReportLibrary>(std::move(backend));
}

}  // namespace kelvara::platform::sim
