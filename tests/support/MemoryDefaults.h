/*
 * Implements UserDefaults over one public PropertyDict, so tests can seed or inspect values
 * directly. set overwrites an existing key, remove on a missing key does nothing, and synchronize
 * reports success with nothing to write. The integer and boolean helpers give nullopt for a
 * missing key and otherwise whatever the stored value's own conversion returns.
 */
#pragma once
// A defaults domain held in memory, for tests that need preferences but not
// the property-list files behind them.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/UserDefaults.h"

namespace kelvara::test_support {

class MemoryDefaults final : public platform::UserDefaults {
public:
    std::optional<platform::PropertyValue> object(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& key, platform::PropertyValue value) override { values[key] = std::move(value); }
    void remove(const std::string& key) override { values.erase(key); }
    platform::PropertyDict dictionaryRepresentation() const override { return values; }
    bool synchronize() override { return true; }

    std::optional<std::int64_t> integer(const std::string& key) const {
        auto v = object(key);
        return v ? v->asInteger() : std::nullopt;
    }
    std::optional<bool> boolean(const std::string& key) const {
        auto v = object(key);
        return v ? v->asBoolean() : std::nullopt;
    }

    platform::PropertyDict values;
};

}  // namespace kelvara::test_support
