#pragma once
// Typed property values on the wire. Each value is a one-member object that
// names its kind, so an integer, a real, a flag and a text never blur:
//   {"bool": true} {"int": 96} {"real": 96.0} {"real": "nan"|"inf"|"-inf"}
//   {"string": "..."} {"data": "<hex>"} {"date": <nanoseconds since 1970>}
//   {"array": [...]} {"dict": {"key": ...}}
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/PropertyValue.h"

namespace kelvara::platform::sim {

class RemoteCodec {
public:
    // Deeper nesting than this is refused as malformed.
    static constexpr int kMaxDepth = 32;

    static nlohmann::json encode(const PropertyValue& value);
    static nlohmann::json encode(const PropertyDict& dict);
    static std::optional<PropertyValue> decode(const nlohmann::json& json);
    static std::optional<PropertyDict> decodeDict(const nlohmann::json& json);
};

}  // namespace kelvara::platform::sim
