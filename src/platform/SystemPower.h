#pragma once
// Registration for the system's sleep and wake messages. Sleep messages
// carry a notification identifier that the receiver allows; the system
// waits for that answer (up to its own time-out) before it goes on.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/Executor.h"
#include "platform/IOKit.h"

namespace kelvara::platform {

constexpr std::uint32_t kIOMessageCanSystemSleep = 0xE0000270;
constexpr std::uint32_t kIOMessageSystemWillSleep = 0xE0000280;
constexpr std::uint32_t kIOMessageSystemHasPoweredOn = 0xE0000300;

// Ends the registration when destroyed.
class SystemPowerRegistration {
public:
    virtual ~SystemPowerRegistration() = default;
    virtual kern_return_t allowPowerChange(std::uint32_t notificationId) = 0;
};

class SystemPower {
public:
    using Callback = std::function<void(std::uint32_t message, std::uint32_t notificationId)>;
    virtual ~SystemPower() = default;
    // Messages run on deliverOn; null when power management refuses.
    virtual std::unique_ptr<SystemPowerRegistration> registerForSystemPower(Executor& deliverOn, Callback callback) = 0;
};

}  // namespace kelvara::platform
