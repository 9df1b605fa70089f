#pragma once
// Power management's named assertions: a process keeps the system or the
// display awake while it holds one. The system takes them back when the
// process ends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/IOKit.h"
#include "platform/PropertyValue.h"

namespace kelvara::platform {

using IOPMAssertionID = std::uint32_t;

constexpr int kIOPMAssertionLevelOn = 255;
constexpr const char* kIOPMAssertionTypePreventSystemSleep = "PreventSystemSleep";
constexpr const char* kIOPMAssertionTypePreventUserIdleSystemSleep = "PreventUserIdleSystemSleep";
constexpr const char* kIOPMAssertionTypePreventUserIdleDisplaySleep = "PreventUserIdleDisplaySleep";

class PowerAssertions {
public:
    virtual ~PowerAssertions() = default;

    // Creates an assertion owned by this process; *id is non-zero on success.
    virtual kern_return_t createWithName(const std::string& type, int level, const std::string& name,
                                         IOPMAssertionID* id) = 0;
    virtual kern_return_t release(IOPMAssertionID id) = 0;
    // Process identifier → array of dictionaries with "AssertType" and
    // "AssertName"; nullopt when power management does not answer.
    virtual std::optional<std::map<std::int64_t, PropertyValue>> assertionsByProcess() = 0;
};

}  // namespace kelvara::platform
