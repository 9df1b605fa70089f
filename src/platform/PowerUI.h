#pragma once
// The system's private PowerUI framework, as far as the smart-charge client
// goes: the framework is loaded by path, the client class is looked up by
// name, and every method is described by the object runtime (argument count
// and type encodings) before it is called. A caller checks a method's
// description first and only then calls the typed entry point, so a changed
// private interface is caught as a mismatch instead of a crash.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PropertyValue.h"

namespace kelvara::platform {

// An error object handed back through a method's error out-parameter.
struct PowerUIError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
};

// What the object runtime tells of one method. Type encodings: "@" object,
// "B" Bool, "C" unsigned 8-bit, "Q" unsigned 64-bit, "^@" pointer to an
// object, ":" selector.
struct PowerUIMethod {
    // Receiver and selector included.
    unsigned argumentCount = 2;
    std::string returnType;
    // By position (0 receiver, 1 selector); none where the runtime cannot
    // give the encoding.
    std::vector<std::optional<std::string>> argumentTypes;

    std::optional<std::string> argumentType(unsigned index) const {
        if (index >= argumentTypes.size()) return std::nullopt;
        return argumentTypes[index];
    }
};

// One instance of "PowerUISmartChargeClient". Each call is the method's
// implementation called with the signature its description was checked
// against; `error` is the out-parameter and is set only on failure.
class PowerUISmartChargeClient {
public:
    virtual ~PowerUISmartChargeClient() = default;

    // initWithClientName: — the initialised client, or null for nil.
    virtual std::shared_ptr<PowerUISmartChargeClient> initWithClientName(const std::string& name) = 0;

    virtual bool isMCLSupported() = 0;
    virtual std::uint8_t getMCLLimitWithError(std::optional<PowerUIError>& error) = 0;
    // 0 off, 1 on, anything else undetermined.
    virtual std::uint64_t isMCLCurrentlyEnabled(std::optional<PowerUIError>& error) = 0;
    virtual bool setMCLLimit(std::uint8_t limit, std::optional<PowerUIError>& error) = 0;
    virtual bool enableMCL(std::optional<PowerUIError>& error) = 0;

    virtual bool isOBCSupported() = 0;
    virtual std::uint64_t isSmartChargingCurrentlyEnabled(std::optional<PowerUIError>& error) = 0;
    virtual bool enableSmartCharging(std::optional<PowerUIError>& error) = 0;
    virtual bool disableSmartCharging(std::optional<PowerUIError>& error) = 0;

    // status — the client's state as a dictionary; nothing for nil.
    virtual std::optional<PropertyDict> status() = 0;
};

class PowerUIClass {
public:
    virtual ~PowerUIClass() = default;
    // The instance method for a selector name, or none.
    virtual std::optional<PowerUIMethod> instanceMethod(const std::string& selector) const = 0;
    // The same on the metaclass ("alloc").
    virtual std::optional<PowerUIMethod> classMethod(const std::string& selector) const = 0;
    // A fresh, uninitialised instance.
    virtual std::shared_ptr<PowerUISmartChargeClient> alloc() = 0;
};

class PowerUI {
public:
    static constexpr const char* kFrameworkPath = "/System/Library/PrivateFrameworks/PowerUI.framework/PowerUI";
    static constexpr const char* kSmartChargeClientClass = "PowerUISmartChargeClient";

    virtual ~PowerUI() = default;
    // Loads the framework with lazy binding; false when it cannot be loaded.
    // Loading again after a success does nothing.
    virtual bool loadFramework(const std::string& path) = 0;
    // A class of the loaded framework by name; null when it is missing.
    virtual std::shared_ptr<PowerUIClass> classNamed(const std::string& name) = 0;

    // The process-wide loader, for code that reaches the framework without
    // being handed one; null until main() (or a test) installs it.
    static PowerUI* current();
    static void setCurrent(PowerUI* powerUI);
};

}  // namespace kelvara::platform
