#include "platform/sim/RemoteSystemInfo.h"

namespace kelvara::platform::sim {

namespace {

// The names whose answers are kept for the life of the process.
bool isFixed(const std::string& name) {
    return name == "hw.machine" || name == "hw.model" || name == "hw.optional.arm64" ||
           name == "kern.osproductversion";
}

}  // namespace

std::optional<nlohmann::json> RemoteSystemInfo::answer(const std::string& name) {
    const bool fixed = isFixed(name);
    if (fixed) {
        std::lock_guard lock(mutex_);
        if (auto it = fixed_.find(name); it != fixed_.end()) return it->second;
    }
    auto reply = link_->request("sysctl", {{"name", name}});
    // A link that failed gave no answer: the next call asks again.
    if (reply && fixed) {
        std::lock_guard lock(mutex_);
        fixed_.emplace(name, *reply);
    }
    return reply;
}

std::optional<std::string> RemoteSystemInfo::stringValue(const std::string& name) {
    auto reply = answer(name);
    if (!reply) return std::nullopt;
    auto v = reply->find("string");
    if (v == reply->end() || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> RemoteSystemInfo::intValue(const std::string& name) {
    auto reply = answer(name);
    if (!reply) return std::nullopt;
    auto v = reply->find("int");
    if (v == reply->end() || !v->is_number_integer()) return std::nullopt;
    return v->get<std::int64_t>();
}

}  // namespace kelvara::platform::sim
