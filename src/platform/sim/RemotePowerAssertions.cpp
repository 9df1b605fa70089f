/*
 * Turns power-assertion create, release and per-process listing into kelvara-simd requests. Each
 * reply's shape is checked before values go back as IOKit-style return codes or as a map from pid
 * to decoded property value.
 */
#include "platform/sim/RemotePowerAssertions.h"

#include "platform/sim/RemoteCodec.h"

namespace kelvara::platform::sim {

using nlohmann::json;

kern_return_t RemotePowerAssertions::createWithName(const std::string& type, int level, const std::string& name,
                                                    IOPMAssertionID* id) {
    // A null out-pointer fails before any round trip.
    if (!id) return kIOReturnBadArgument;
    auto reply = link_->request("power.assert.create", {{"type", type}, {"name", name}, {"level", level}});
    kern_return_t kr = RemoteLink::returnCode(reply);
    if (kr != kIOReturnSuccess) return kr;
    auto assertion = reply->find("assertion");
    // The id must be unsigned, non-zero and fit in 32 bits: 0 or 4294967296 both give
    // kIOReturnError and leave *id untouched.
    if (assertion == reply->end() || !assertion->is_number_unsigned() || assertion->get<std::uint64_t>() == 0 ||
        assertion->get<std::uint64_t>() > UINT32_MAX) {
        return kIOReturnError;
    }
    *id = assertion->get<IOPMAssertionID>();
    return kIOReturnSuccess;
}

kern_return_t RemotePowerAssertions::release(IOPMAssertionID id) {
    auto reply = link_->request("power.assert.release", {{"assertion", id}});
    return RemoteLink::returnCode(reply);
}

std::optional<std::map<std::int64_t, PropertyValue>> RemotePowerAssertions::assertionsByProcess() {
    auto reply = link_->request("power.assert.byProcess");
    if (!reply) return std::nullopt;
    auto processes = reply->find("processes");
    if (processes == reply->end() || !processes->is_array()) return std::nullopt;
    std::map<std::int64_t, PropertyValue> result;
    for (const auto& p : *processes) {
        auto pid = p.find("pid");
        auto list = p.find("assertions");
        // One malformed entry fails the whole listing rather than being skipped.
        if (pid == p.end() || !pid->is_number_integer() || list == p.end()) return std::nullopt;
        auto value = RemoteCodec::decode(*list);
        if (!value) return std::nullopt;
        // emplace keeps the first entry if a pid repeats.
        result.emplace(pid->get<std::int64_t>(), std::move(*value));
    }
    return result;
}

}  // namespace kelvara::platform::sim
