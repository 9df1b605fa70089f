#pragma once
// Machine facts read by name, as sysctl gives them ("hw.machine",
// "hw.model", "hw.optional.arm64", "kern.osproductversion").
#include <cstdint>
#include <optional>
#include <string>

namespace kelvara::platform {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::optional<std::string> stringValue(const std::string& name) = 0;
    virtual std::optional<std::int64_t> intValue(const std::string& name) = 0;
};

}  // namespace kelvara::platform
