#pragma once
// A user-defaults domain: typed values under string keys, persisted by the
// platform. Kinds are kept apart: reading rules (what counts as a Bool, an
// Int...) belong to the caller, which sees exactly what was stored.
#include <memory>
#include <optional>
#include <string>

#include "platform/PropertyValue.h"

namespace kelvara::platform {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The value stored under key, or nothing.
    virtual std::optional<PropertyValue> object(const std::string& key) const = 0;
    virtual void set(const std::string& key, PropertyValue value) = 0;
    virtual void remove(const std::string& key) = 0;
    // Every key and value of the domain.
    virtual PropertyDict dictionaryRepresentation() const = 0;
    // Makes what was set durable now; false when that failed.
    virtual bool synchronize() = 0;

    // The process-wide domains, from the provider installed at start-up.
    // standard() is the application's own domain; suite() opens another
    // domain by name and gives null when it cannot be opened (or when no
    // provider is installed).
    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<UserDefaults> suite(const std::string& name);

    class Provider;
    static void setProvider(std::shared_ptr<Provider> provider);
};

// Opens domains by name. One object per domain and process, so that two
// holders of the same domain never write over each other's keys.
class UserDefaults::Provider {
public:
    virtual ~Provider() = default;
    virtual std::shared_ptr<UserDefaults> standard() = 0;
    virtual std::shared_ptr<UserDefaults> suite(const std::string& name) = 0;
};

}  // namespace kelvara::platform
