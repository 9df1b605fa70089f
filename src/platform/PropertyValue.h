/*
 * Holds one of eight kinds in a std::variant whose order of alternatives matches Kind, so kind()
 * is simply the variant's index. Arrays and dictionaries sit behind shared_ptr, so copying a value
 * shares its items instead of copying the whole tree. Values are made only through the named
 * factories and read back through accessors that answer just for their own kind.
 */
#pragma once
// A typed property-list value, as the registry and user defaults hand them
// out: kinds are kept apart (a string "80" is not an integer, 96.0 stored as
// a real is not an integer).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Clock.h"

namespace kelvara::platform {

// Declared ahead so that the array and dictionary aliases can name the element type before the
// class is defined.
class PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDict = std::map<std::string, PropertyValue>;
using PropertyData = std::vector<std::uint8_t>;

class PropertyValue {
public:
    // The order must stay that of Storage, since kind() casts the variant index: a date is
    // alternative 5, which is Kind::Date.
    enum class Kind { Boolean, Integer, Real, String, Data, Date, Array, Dict };

    // A default-built value is the integer 0.
    PropertyValue() : v_(std::int64_t{0}) {}
    static PropertyValue boolean(bool b) { return PropertyValue(Storage(b)); }
    static PropertyValue integer(std::int64_t i) { return PropertyValue(Storage(i)); }
    static PropertyValue real(double d) { return PropertyValue(Storage(d)); }
    static PropertyValue string(std::string s) { return PropertyValue(Storage(std::move(s))); }
    static PropertyValue data(PropertyData d) { return PropertyValue(Storage(std::move(d))); }
    static PropertyValue date(WallTime t) { return PropertyValue(Storage(DateBox{t})); }
    // The list moves into a fresh shared_ptr, and every copy of the resulting value shares it.
    static PropertyValue array(PropertyArray a) { return PropertyValue(Storage(std::make_shared<PropertyArray>(std::move(a)))); }
    static PropertyValue dict(PropertyDict d) { return PropertyValue(Storage(std::make_shared<PropertyDict>(std::move(d)))); }

    // For example, a value built by string() holds alternative 3, which reads as Kind::String.
    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isString() const { return kind() == Kind::String; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDict() const { return kind() == Kind::Dict; }

    // Each accessor answers only for its own kind.
    std::optional<bool> asBoolean() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;
    const std::string* asString() const;
    const PropertyData* asData() const;
    std::optional<WallTime> asDate() const;
    const PropertyArray* asArray() const;
    const PropertyDict* asDict() const;

    // A dictionary's entry, or null for a missing key or a non-dictionary.
    const PropertyValue* find(const std::string& key) const;

    bool operator==(const PropertyValue& other) const;

private:
    // The defaulted equality compares the wrapped times.
    struct DateBox {
        WallTime t;
        bool operator==(const DateBox&) const = default;
    };
    using Storage = std::variant<bool, std::int64_t, double, std::string, PropertyData, DateBox,
                                 std::shared_ptr<PropertyArray>, std::shared_ptr<PropertyDict>>;
    // Private, so a value can only be built through the factories, which choose the alternative
    // explicitly.
    explicit PropertyValue(Storage v) : v_(std::move(v)) {}
    Storage v_;
};

}  // namespace kelvara::platform
