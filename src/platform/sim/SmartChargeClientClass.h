#pragma once
// The smart-charge client class as the Objective-C runtime describes it:
// alloc is its one class method, every other selector an instance method.
#include <optional>
#include <string>

#include "platform/PowerUI.h"

namespace kelvara::platform::sim {

class SmartChargeClientClass : public PowerUIClass {
public:
    std::optional<PowerUIMethod> instanceMethod(const std::string& selector) const final {
        if (selector == "alloc") return std::nullopt;
        return method(selector);
    }
    std::optional<PowerUIMethod> classMethod(const std::string& selector) const final {
        if (selector != "alloc") return std::nullopt;
        return method(selector);
    }

protected:
    // The description of either kind; none when the class lacks the method.
    virtual std::optional<PowerUIMethod> method(const std::string& selector) const = 0;
};

}  // namespace kelvara::platform::sim
