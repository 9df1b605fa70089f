/*
 * Answers process queries for the simulated Mac from kelvara-simd. Low-power mode is cached under
 * mutex_ until powerStateChanged clears it. The process table is fetched whole by fetchLocked
 * under tableMutex_, and every per-pid call answers from that copy in records_.
 */
#include "platform/sim/RemoteProcessInfo.h"

#include "sim/MachineProcesses.h"

namespace kelvara::platform::sim {

bool RemoteProcessInfo::isLowPowerModeEnabled() {
    {
        std::lock_guard lock(mutex_);
        if (lowPowerMode_) return *lowPowerMode_;
    }
    auto reply = link_->request("pmset.get");
    // Unreadable: off, and the next read asks again.
    auto flag = [&](const char* name) {
        auto it = reply->find(name);
        return it != reply->end() && it->is_boolean() && it->get<bool>();
    };
    if (!reply || !reply->is_object()) return false;
    // The mode of the current source is chosen: with onBattery true the "battery" flag is read,
    // otherwise "adapter". A missing or non-boolean flag counts as off.
    const bool enabled = flag(flag("onBattery") ? "battery" : "adapter");
    std::lock_guard lock(mutex_);
    lowPowerMode_ = enabled;
    return enabled;
}

void RemoteProcessInfo::powerStateChanged() {
    std::lock_guard lock(mutex_);
    lowPowerMode_.reset();
}

// Callers hold tableMutex_. A missing or mistyped field anywhere throws, and the whole table is
// dropped rather than kept partly filled.
bool RemoteProcessInfo::fetchLocked() {
    auto reply = link_->request("process.list", nlohmann::json::object(), nullptr, seconds(kTableTimeout));
    std::vector<kelvara::sim::SimProcess> processes;
    if (reply && reply->is_object()) {
        try {
            for (const auto& p : reply->at("processes")) {
                kelvara::sim::SimProcess s;
                s.pid = p.at("pid").get<std::int32_t>();
                s.path = p.at("path").get<std::string>();
                s.name = p.at("name").get<std::string>();
                s.startTime = p.at("startTime").get<double>();
                s.userTimeNs = p.at("userTime").get<std::uint64_t>();
                s.systemTimeNs = p.at("systemTime").get<std::uint64_t>();
                s.billedEnergyNj = p.at("billedEnergy").get<std::uint64_t>();
                s.servicedEnergyNj = p.at("servicedEnergy").get<std::uint64_t>();
                processes.push_back(std::move(s));
            }
            if (auto self = reply->find("self"); self != reply->end() && self->is_number_integer()) {
                ownPid_ = self->get<std::int32_t>();
            }
        } catch (const nlohmann::json::exception&) {
            processes.clear();
        }
    }
    // The table is replaced even when empty, so a failed fetch leaves no processes.
    records_.replace(processes);
    return !processes.empty();
}

int RemoteProcessInfo::listAllPids(std::int32_t* buffer, int bufferBytes) {
    std::lock_guard lock(tableMutex_);
    if (!buffer) {
        fetchLocked();
        // A count query fetches and marks the copy so the listing that follows reuses it. For
        // example, count then list is one round trip, but a second list fetches again because
        // counted_ is reset.
        counted_ = true;
        return records_.listAllPids(nullptr, 0);
    }
    if (!counted_) fetchLocked();
    counted_ = false;
    return records_.listAllPids(buffer, bufferBytes);
}

int RemoteProcessInfo::pidRusage(std::int32_t pid, int flavor, void* buffer, std::size_t size) {
    std::lock_guard lock(tableMutex_);
    return records_.pidRusage(pid, flavor, buffer, size);
}

int RemoteProcessInfo::pidPath(std::int32_t pid, char* buffer, std::uint32_t size) {
    std::lock_guard lock(tableMutex_);
    return records_.pidPath(pid, buffer, size);
}

int RemoteProcessInfo::name(std::int32_t pid, char* buffer, std::uint32_t size) {
    std::lock_guard lock(tableMutex_);
    return records_.name(pid, buffer, size);
}

std::int32_t RemoteProcessInfo::ownPid() {
    std::lock_guard lock(tableMutex_);
    // Fetches only while the pid is unknown, which also replaces the table; returns 0 if the
    // daemon never sent "self".
    if (!ownPid_) fetchLocked();
    return ownPid_.value_or(0);
}

}  // namespace kelvara::platform::sim
