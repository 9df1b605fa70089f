#pragma once
// The user notifications of the simulated Mac: the application's permission
// and what it posted. A notice posted with the identifier of one still shown
// replaces it; every post is kept in order, so the simulator's tools can list
// them. Thread-safe.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "platform/UserNotifications.h"

namespace kelvara::sim {

struct PostedNotice {
    WallTime time;
    platform::NotificationRequest request;
};

class MachineNotices {
public:
    static constexpr const char* kNotAllowed = "此应用不允许发送通知";

    // clock must outlive the notices.
    explicit MachineNotices(const Clock& clock = SystemClock::instance()) : clock_(clock) {}

    platform::NotificationAuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(platform::NotificationAuthorizationStatus status);
    // What the user answers to the next request.
    void setGrantsRequests(bool grants);
    // The user is asked once; later requests get the earlier answer. True
    // when notices may be shown.
    bool requestAuthorization();
    int authorizationRequests() const;

    // Refused, with the system's error text, while the user has denied
    // notices.
    std::optional<std::string> post(platform::NotificationRequest request);
    // Every post, in order.
    std::vector<PostedNotice> posted() const;
    // On screen, by identifier.
    std::map<std::string, PostedNotice> shown() const;

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    platform::NotificationAuthorizationStatus status_ = platform::NotificationAuthorizationStatus::NotDetermined;
    bool grants_ = true;
    int requests_ = 0;
    std::vector<PostedNotice> posted_;
};

}  // namespace kelvara::sim
