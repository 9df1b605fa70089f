/*
 * Serializes SMCKeyMetadata to and from an ordered JSON object. toJson writes the six required
 * members in a fixed order, then adds each optional only when it holds a value. fromJson checks
 * every required member's JSON type and range before filling the record. It rejects the whole
 * object if any optional that is present has the wrong type or is out of range.
 */
#include "app/model/SMCKeyMetadata.h"

#include <limits>

namespace kelvara::app {

using nlohmann::ordered_json;

namespace {

template <class T>
void putOptional(ordered_json& j, const char* name, const std::optional<T>& value) {
    // Absent optionals are left out entirely, not written as null. A null would fail the type
    // check in fromJson, while a missing key is simply read as absent.
    if (value) j[name] = *value;
}

// An integer member within T's range; nothing otherwise.
template <class T>
std::optional<T> integerMember(const ordered_json& j, const char* name) {
    auto it = j.find(name);
    // Only JSON integers pass, so a typeCode written as 3.0 makes fromJson fail even though its
    // value is whole.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    // Unsigned JSON integers need only the upper bound. For example, 300 for std::uint8_t exceeds
    // 255 and gives nothing.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(v);
    }
    const auto v = it->get<std::int64_t>();
    // A negative value fails the min check for unsigned T. A positive one is compared as unsigned,
    // because casting max() of std::uint64_t to std::int64_t would wrap to -1.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
        return std::nullopt;
    }
    return static_cast<T>(v);
}

std::optional<std::string> stringMember(const ordered_json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// An optional member: absent is fine, present must have the right type.
template <class T, class Read>
bool readOptional(const ordered_json& j, const char* name, std::optional<T>& out, Read read) {
    // A key that is present but null or of another type sets out to nothing and returns false,
    // which rejects the whole object.
    if (!j.contains(name)) return true;
    out = read(j, name);
    return out.has_value();
}

}  // namespace

ordered_json SMCKeyMetadata::toJson() const {
    ordered_json j = ordered_json::object();
    j["key"] = key;
    j["typeName"] = typeName;
    j["typeCode"] = typeCode;
    j["dataSize"] = dataSize;
    j["attributes"] = attributes;
    j["status"] = std::string(rawText(status));
    putOptional(j, "driverResult", driverResult);
    putOptional(j, "ioReturn", ioReturn);
    putOptional(j, "decodedValue", decodedValue);
    putOptional(j, "decodeNote", decodeNote);
    putOptional(j, "measurementDomainHint", measurementDomainHint);
    putOptional(j, "failureStage", failureStage);
    putOptional(j, "returnedStructSize", returnedStructSize);
    return j;
}

std::optional<SMCKeyMetadata> SMCKeyMetadata::fromJson(const ordered_json& j) {
    if (!j.is_object()) return std::nullopt;
    SMCKeyMetadata m;
    auto key = stringMember(j, "key");
    auto typeName = stringMember(j, "typeName");
    auto typeCode = integerMember<std::uint32_t>(j, "typeCode");
    auto dataSize = integerMember<std::int64_t>(j, "dataSize");
    auto attributes = integerMember<std::uint8_t>(j, "attributes");
    auto statusText = stringMember(j, "status");
    // All six required members are checked before any is copied into m. dataSize may be negative,
    // because only its JSON type is checked.
    if (!key || !typeName || !typeCode || !dataSize || !attributes || !statusText) return std::nullopt;
    auto status = fromRawText<SMCCapabilityStatus>(*statusText);
    if (!status) return std::nullopt;
    m.key = *key;
    m.typeName = *typeName;
    m.typeCode = *typeCode;
    m.dataSize = *dataSize;
    m.attributes = *attributes;
    m.status = *status;
    // decodedValue accepts any JSON number, integers included, unlike the integer members, which
    // refuse floats.
    auto number = [](const ordered_json& o, const char* name) -> std::optional<double> {
        auto it = o.find(name);
        if (it == o.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    // The && chain stops at the first optional that fails, and later optionals are not read.
    const bool ok = readOptional(j, "driverResult", m.driverResult, integerMember<std::uint8_t>) &&
                    readOptional(j, "ioReturn", m.ioReturn, integerMember<std::int32_t>) &&
                    readOptional(j, "decodedValue", m.decodedValue, number) &&
                    readOptional(j, "decodeNote", m.decodeNote, stringMember) &&
                    readOptional(j, "measurementDomainHint", m.measurementDomainHint, stringMember) &&
                    readOptional(j, "failureStage", m.failureStage, stringMember) &&
                    readOptional(j, "returnedStructSize", m.returnedStructSize, integerMember<std::int64_t>);
    if (!ok) return std::nullopt;
    return m;
}

}  // namespace kelvara::app
