#pragma once
// User notifications on the simulated Mac: the permission is a setting, and
// what is posted is recorded, the notices on screen by identifier (a later
// one replaces an earlier one) and every post in order. Callbacks run on the
// given executor, or at once without one. Thread-safe.
#include <map>
#include <mutex>
#include <vector>

#include "base/Executor.h"
#include "platform/UserNotifications.h"

namespace kelvara::platform::sim {

class InProcessUserNotifications final : public UserNotificationCenter {
public:
    explicit InProcessUserNotifications(Executor* queue = nullptr) : queue_(queue) {}

    void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(bool alert, bool sound,
                              std::function<void(bool, std::optional<std::string>)> completion) override;
    void add(NotificationRequest request) override;

    void setAuthorizationStatus(NotificationAuthorizationStatus status);
    NotificationAuthorizationStatus authorizationStatus() const;
    // What the user answers to the next request.
    void setGrantsRequests(bool grants);
    int authorizationRequests() const;

    // On screen, by identifier.
    std::map<std::string, NotificationRequest> delivered() const;
    // Every post, in order.
    std::vector<NotificationRequest> posted() const;

private:
    void run(std::function<void()> fn);

    Executor* queue_;
    mutable std::mutex mutex_;
    NotificationAuthorizationStatus status_ = NotificationAuthorizationStatus::NotDetermined;
    bool grants_ = true;
    int requests_ = 0;
    std::map<std::string, NotificationRequest> delivered_;
    std::vector<NotificationRequest> posted_;
};

}  // namespace kelvara::platform::sim
