#pragma once
// The system's lightweight notifications: a name posted by one process
// reaches every process registered for it, with no payload.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Executor.h"
#include "base/Signal.h"

namespace kelvara::platform {

class DarwinNotifications {
public:
    // NOTIFY_STATUS_OK; any other status is a failure.
    static constexpr std::uint32_t kStatusOK = 0;
    static constexpr std::uint32_t kStatusFailed = 1000000;

    struct Registration {
        std::uint32_t status = kStatusOK;
        // Ends the registration; empty when it failed.
        Subscription subscription;
    };

    virtual ~DarwinNotifications() = default;

    virtual std::uint32_t post(const std::string& name) = 0;
    // fn runs on deliverOn for every later post of name.
    [[nodiscard]] virtual Registration observe(const std::string& name, Executor& deliverOn,
                                               std::function<void()> fn) = 0;

    // The process-wide instance, installed at start-up; null until then.
    static std::shared_ptr<DarwinNotifications> defaultCenter();
    static void setDefaultCenter(std::shared_ptr<DarwinNotifications> center);
};

}  // namespace kelvara::platform
