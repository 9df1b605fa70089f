#include "platform/sim/RemoteSystemInfo.h"

namespace kelvara::platform::sim {

std::optional<std::string> RemoteSystemInfo::stringValue(const std::string& name) {
    auto reply = link_->request("sysctl", {{"name", name}});
    if (!reply) return std::nullopt;
    auto v = reply->find("string");
    if (v == reply->end() || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> RemoteSystemInfo::intValue(const std::string& name) {
    auto reply = link_->request("sysctl", {{"name", name}});
    if (!reply) return std::nullopt;
    auto v = reply->find("int");
    if (v == reply->end() || !v->is_number_integer()) return std::nullopt;
    return v->get<std::int64_t>();
}

}  // namespace kelvara::platform::sim
