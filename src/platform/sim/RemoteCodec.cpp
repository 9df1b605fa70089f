/*
 * Converts property values to and from the tagged JSON shown in the header. Encoding recurses
 * through arrays and dicts and always produces JSON; decoding is strict and returns nullopt for
 * the whole value as soon as any part has the wrong shape, an unknown kind or nesting past
 * kMaxDepth. decodeAt and decodeDictAt call each other and share one depth count, so dicts travel
 * as plain JSON objects whose members are each a tagged value.
 */
#include "platform/sim/RemoteCodec.h"

#include <cmath>

#include "platform/sim/RemoteWire.h"

namespace kelvara::platform::sim {

using nlohmann::json;

namespace {

json encodeReal(double d) {
    // JSON has no NaN or infinity; they travel as text.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Finite doubles go out as plain JSON numbers.
    return d;
}

std::optional<double> decodeReal(const json& j) {
    // A real is accepted as any JSON number, so a sender writing 96 for 96.0 still decodes;
    // integers beyond 2^53 may round in the conversion.
    if (j.is_number_float()) return j.get<double>();
    if (j.is_number_integer()) return static_cast<double>(j.get<std::int64_t>());
    if (j.is_number_unsigned()) return static_cast<double>(j.get<std::uint64_t>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // Only these three exact texts are accepted; any other string fails.
        if (s == "nan") return std::nan("");
        if (s == "inf") return HUGE_VAL;
        if (s == "-inf") return -HUGE_VAL;
    }
    return std::nullopt;
}

std::optional<PropertyValue> decodeAt(const json& j, int depth);

std::optional<PropertyDict> decodeDictAt(const json& j, int depth) {
    // The tag costs one level and the dict's members one more, so through decode dicts nested
    // sixteen deep pass under kMaxDepth 32 and a seventeenth is refused.
    if (!j.is_object() || depth > RemoteCodec::kMaxDepth) return std::nullopt;
    PropertyDict out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto v = decodeAt(it.value(), depth + 1);
        if (!v) return std::nullopt;
        out.emplace(it.key(), std::move(*v));
    }
    return out;
}

std::optional<PropertyValue> decodeAt(const json& j, int depth) {
    // A tagged value must be an object with exactly one member, whose name is the kind.
    if (!j.is_object() || j.size() != 1 || depth > RemoteCodec::kMaxDepth) return std::nullopt;
    auto only = j.begin();
    const std::string& kind = only.key();
    const json& v = only.value();
    if (kind == "bool") {
        if (!v.is_boolean()) return std::nullopt;
        return PropertyValue::boolean(v.get<bool>());
    }
    if (kind == "int") {
        // The library counts unsigned numbers as integers too, so they are split off and
        // range-checked: 2^63 is refused rather than wrapped negative.
        if (v.is_number_integer() && !v.is_number_unsigned()) return PropertyValue::integer(v.get<std::int64_t>());
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
            return PropertyValue::integer(static_cast<std::int64_t>(v.get<std::uint64_t>()));
        }
        return std::nullopt;
    }
    if (kind == "real") {
        auto d = decodeReal(v);
        if (!d) return std::nullopt;
        return PropertyValue::real(*d);
    }
    if (kind == "string") {
        if (!v.is_string()) return std::nullopt;
        return PropertyValue::string(v.get<std::string>());
    }
    if (kind == "data") {
        if (!v.is_string()) return std::nullopt;
        auto bytes = RemoteWire::fromHex(v.get_ref<const std::string&>());
        if (!bytes) return std::nullopt;
        return PropertyValue::data(std::move(*bytes));
    }
    if (kind == "date") {
        // Whole nanoseconds since the clock's epoch; duration_cast truncates toward zero if the
        // clock's own tick is coarser.
        if (!v.is_number_integer()) return std::nullopt;
        auto ticks = std::chrono::nanoseconds(v.get<std::int64_t>());
        return PropertyValue::date(WallTime(std::chrono::duration_cast<WallTime::duration>(ticks)));
    }
    if (kind == "array") {
        if (!v.is_array()) return std::nullopt;
        PropertyArray out;
        out.reserve(v.size());
        for (const auto& item : v) {
            auto e = decodeAt(item, depth + 1);
            if (!e) return std::nullopt;
            out.push_back(std::move(*e));
        }
        return PropertyValue::array(std::move(out));
    }
    if (kind == "dict") {
        // The payload is checked one level deeper than its tag.
        auto d = decodeDictAt(v, depth + 1);
        if (!d) return std::nullopt;
        return PropertyValue::dict(std::move(*d));
    }
    // An unknown kind fails the whole value rather than being skipped.
    return std::nullopt;
}

}  // namespace

// Each kind becomes a one-member object named by its kind; a kind outside the switch gives JSON
// null, which decode refuses.
json RemoteCodec::encode(const PropertyValue& value) {
    switch (value.kind()) {
        case PropertyValue::Kind::Boolean: return {{"bool", *value.asBoolean()}};
        case PropertyValue::Kind::Integer: return {{"int", *value.asInteger()}};
        case PropertyValue::Kind::Real: return {{"real", encodeReal(*value.asReal())}};
        case PropertyValue::Kind::String: return {{"string", *value.asString()}};
        case PropertyValue::Kind::Data: return {{"data", RemoteWire::toHex(*value.asData())}};
        case PropertyValue::Kind::Date: {
            // Sent as signed 64-bit nanoseconds, the inverse of the date branch in decodeAt.
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(value.asDate()->time_since_epoch());
            return {{"date", static_cast<std::int64_t>(ns.count())}};
        }
        case PropertyValue::Kind::Array: {
            json items = json::array();
            for (const auto& item : *value.asArray()) items.push_back(encode(item));
            return {{"array", std::move(items)}};
        }
        // Calls the dict overload, so the payload is a plain object of tagged members.
        case PropertyValue::Kind::Dict: return {{"dict", encode(*value.asDict())}};
    }
    return nullptr;
}

json RemoteCodec::encode(const PropertyDict& dict) {
    json out = json::object();
    // Keys go out as they are; only values are tagged.
    for (const auto& [key, value] : dict) out[key] = encode(value);
    return out;
}

std::optional<PropertyValue> RemoteCodec::decode(const json& j) { return decodeAt(j, 0); }

std::optional<PropertyDict> RemoteCodec::decodeDict(const json& j) { return decodeDictAt(j, 0); }

}  // namespace kelvara::platform::sim
