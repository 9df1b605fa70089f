#include "platform/sim/RemoteIOKit.h"

#include <cstring>

#include "platform/sim/RemoteCodec.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/sim/RemoteWire.h"

namespace kelvara::platform::sim {

using nlohmann::json;

namespace {

kern_return_t returnCode(const json& reply) {
    auto kr = reply.find("kr");
    if (kr == reply.end() || !kr->is_number_integer()) return kIOReturnError;
    return static_cast<kern_return_t>(kr->get<std::int64_t>());
}

}  // namespace

kern_return_t RemoteIOKit::serviceOpen(const std::string& serviceClass, std::uint32_t type, io_connect_t* connect) {
    if (!connect) return kIOReturnBadArgument;
    auto reply = link_->request("iokit.open", {{"service", serviceClass}, {"type", type}});
    if (!reply) return kIOReturnNoDevice;
    kern_return_t kr = returnCode(*reply);
    if (kr == kIOReturnSuccess) {
        auto handle = reply->find("connect");
        if (handle == reply->end() || !handle->is_number_unsigned()) return kIOReturnError;
        *connect = handle->get<io_connect_t>();
    }
    return kr;
}

kern_return_t RemoteIOKit::serviceClose(io_connect_t connect) {
    auto reply = link_->request("iokit.close", {{"connect", connect}});
    return reply ? returnCode(*reply) : kIOReturnNoDevice;
}

kern_return_t RemoteIOKit::callStructMethod(io_connect_t connect, std::uint32_t selector, const void* input,
                                            std::size_t inputSize, void* output, std::size_t* outputSize) {
    if ((inputSize > 0 && !input) || !outputSize || (*outputSize > 0 && !output)) return kIOReturnBadArgument;
    // The wire's limit: refuse here rather than lose the connection.
    if (inputSize > remote::kMaxMessageBytes / 4 || *outputSize > remote::kMaxMessageBytes / 4) {
        return kIOReturnBadArgument;
    }
    auto reply = link_->request("iokit.call", {{"connect", connect},
                                               {"selector", selector},
                                               {"input", RemoteWire::toHex(static_cast<const std::uint8_t*>(input), inputSize)},
                                               {"outputSize", *outputSize}});
    if (!reply) return kIOReturnNoDevice;
    kern_return_t kr = returnCode(*reply);
    auto out = reply->find("output");
    std::optional<std::vector<std::uint8_t>> bytes;
    if (out != reply->end() && out->is_string()) bytes = RemoteWire::fromHex(out->get_ref<const std::string&>());
    if (!bytes || bytes->size() > *outputSize) return kr == kIOReturnSuccess ? kIOReturnError : kr;
    if (!bytes->empty()) std::memcpy(output, bytes->data(), bytes->size());
    *outputSize = bytes->size();
    return kr;
}

kern_return_t RemoteIOKit::callScalarMethod(io_connect_t connect, std::uint32_t selector,
                                            std::span<const std::uint64_t> input) {
    auto reply = link_->request("iokit.scalar", {{"connect", connect},
                                                 {"selector", selector},
                                                 {"input", json(std::vector<std::uint64_t>(input.begin(), input.end()))}});
    return reply ? returnCode(*reply) : kIOReturnNoDevice;
}

std::vector<PropertyDict> RemoteIOKit::matchingEntryProperties(const std::string& serviceClass) {
    auto reply = link_->request("iokit.registry", {{"service", serviceClass}});
    std::vector<PropertyDict> entries;
    if (!reply) return entries;
    auto list = reply->find("entries");
    if (list == reply->end() || !list->is_array()) return entries;
    for (const auto& item : *list) {
        auto dict = RemoteCodec::decodeDict(item);
        if (!dict) return {};
        entries.push_back(std::move(*dict));
    }
    return entries;
}

}  // namespace kelvara::platform::sim
