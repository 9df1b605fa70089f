#pragma once
// sysctl values of the simulated Mac through kelvara-simd. The machine's
// architecture, model and system version cannot change while a process runs,
// so each is asked once and then answered from memory: the services ask for
// them on every decision, and each round trip would wake this process and
// the daemon.
#include <map>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/SystemInfo.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteSystemInfo final : public SystemInfo {
public:
    explicit RemoteSystemInfo(std::shared_ptr<RemoteLink> link) : link_(std::move(link)) {}

    std::optional<std::string> stringValue(const std::string& name) override;
    std::optional<std::int64_t> intValue(const std::string& name) override;

private:
    // The daemon's answer for the name; nullopt when it could not be asked.
    std::optional<nlohmann::json> answer(const std::string& name);

    std::shared_ptr<RemoteLink> link_;
    std::mutex mutex_;
    std::map<std::string, nlohmann::json> fixed_;
};

}  // namespace kelvara::platform::sim
