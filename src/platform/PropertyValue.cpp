/*
 * Each accessor looks up its own alternative with std::get_if and gives nothing or null for any
 * other kind, so no kind is ever converted into another. Equality first demands equal kinds, then
 * compares contents.
 */
#include "platform/PropertyValue.h"

namespace kelvara::platform {

std::optional<bool> PropertyValue::asBoolean() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return std::nullopt;
}

std::optional<std::int64_t> PropertyValue::asInteger() const {
    if (auto p = std::get_if<std::int64_t>(&v_)) return *p;
    return std::nullopt;
}

std::optional<double> PropertyValue::asReal() const {
    if (auto p = std::get_if<double>(&v_)) return *p;
    return std::nullopt;
}

const std::string* PropertyValue::asString() const { return std::get_if<std::string>(&v_); }

const PropertyData* PropertyValue::asData() const { return std::get_if<PropertyData>(&v_); }

std::optional<WallTime> PropertyValue::asDate() const {
    if (auto p = std::get_if<DateBox>(&v_)) return p->t;
    return std::nullopt;
}

const PropertyArray* PropertyValue::asArray() const {
    // The pointer leads into the array that this value shares with its copies, so it stays valid
    // while any of them lives.
    if (auto p = std::get_if<std::shared_ptr<PropertyArray>>(&v_)) return p->get();
    return nullptr;
}

const PropertyDict* PropertyValue::asDict() const {
    if (auto p = std::get_if<std::shared_ptr<PropertyDict>>(&v_)) return p->get();
    return nullptr;
}

// Null both for a value that is not a dictionary and for a missing key; the result points into the
// shared map.
const PropertyValue* PropertyValue::find(const std::string& key) const {
    auto d = asDict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

bool PropertyValue::operator==(const PropertyValue& other) const {
    if (kind() != other.kind()) return false;
    switch (kind()) {
        // Arrays and dictionaries are compared item by item through their shared pointers, because
        // the variant's own equality would compare the pointers, and two separately built lists
        // with equal items would then differ.
        case Kind::Array: return *asArray() == *other.asArray();
        case Kind::Dict: return *asDict() == *other.asDict();
        case Kind::Date: return *asDate() == *other.asDate();
        // The remaining kinds use the variant's equality, so reals follow double comparison: NaN
        // is unequal to itself, and 0.0 equals -0.0.
        default: return v_ == other.v_;
    }
}

}  // namespace kelvara::platform
