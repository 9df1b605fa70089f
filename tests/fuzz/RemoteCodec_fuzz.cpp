// Typed property values as they arrive from kelvara-simd: any JSON text,
// decoded as a value and as a dictionary, and what decodes written back.
#include <cstddef>
#include <cstdint>

#include "platform/sim/RemoteCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvara::platform::sim::RemoteCodec;
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    if (auto value = RemoteCodec::decode(json)) (void)RemoteCodec::encode(*value).dump();
    if (auto dict = RemoteCodec::decodeDict(json)) (void)RemoteCodec::encode(*dict).dump();
    return 0;
}
