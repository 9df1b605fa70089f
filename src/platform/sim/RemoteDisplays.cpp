/*
 * Answers questions about the simulated displays from one cached copy of the daemon's display
 * list. A count call always refetches the copy, and a listing call right after it reuses that
 * copy. isBuiltin and isMain only read the copy. All three public calls hold the same mutex, so a
 * refetch never overlaps a read.
 */
#include "platform/sim/RemoteDisplays.h"

namespace kelvara::platform::sim {

// The list and flag are cleared first, so a failed fetch leaves an empty copy and the per-display
// questions answer from it.
bool RemoteDisplays::fetchLocked() {
    list_ = SimDisplayList{};
    fetched_ = false;
    auto reply = link_->request("display.list", nlohmann::json::object(), nullptr, seconds(kTimeout));
    if (!reply || !reply->is_object()) return false;
    try {
        for (const auto& d : reply->at("displays")) {
            list_.displays.push_back({d.at("id").get<std::uint32_t>(), d.at("builtIn").get<bool>(), d.at("main").get<bool>()});
        }
        list_.topologyError = reply->at("topologyError").get<bool>();
    } catch (const nlohmann::json::exception&) {
        list_ = SimDisplayList{};
        return false;
    }
    fetched_ = true;
    return true;
}

int RemoteDisplays::getActiveDisplayList(std::uint32_t maxDisplays, std::uint32_t* displays, std::uint32_t* count) {
    std::lock_guard lock(mutex_);
    // Reuse happens only for a listing whose previous call was a count: count then fetch, list
    // then reuse, list again then fetch again.
    const bool reuse = displays && counted_ && fetched_;
    counted_ = !displays;
    if (!reuse && !fetchLocked()) return kFailure;
    return list_.get(maxDisplays, displays, count);
}

bool RemoteDisplays::isBuiltin(std::uint32_t display) {
    std::lock_guard lock(mutex_);
    return list_.isBuiltin(display);
}

bool RemoteDisplays::isMain(std::uint32_t display) {
    std::lock_guard lock(mutex_);
    return list_.isMain(display);
}

}  // namespace kelvara::platform::sim
