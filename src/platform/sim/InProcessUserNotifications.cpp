#include "platform/sim/InProcessUserNotifications.h"

namespace kelvara::platform::sim {

void InProcessUserNotifications::run(std::function<void()> fn) {
    if (queue_) {
        queue_->post(std::move(fn));
    } else {
        fn();
    }
}

void InProcessUserNotifications::getAuthorizationStatus(
    std::function<void(NotificationAuthorizationStatus)> completion) {
    auto status = authorizationStatus();
    run([completion = std::move(completion), status] {
        if (completion) completion(status);
    });
}

void InProcessUserNotifications::requestAuthorization(bool, bool,
                                                      std::function<void(bool, std::optional<std::string>)> completion) {
    bool granted = false;
    {
        std::lock_guard lock(mutex_);
        ++requests_;
        // The user is asked once; later requests get the earlier answer.
        if (status_ == NotificationAuthorizationStatus::NotDetermined) {
            status_ = grants_ ? NotificationAuthorizationStatus::Authorized : NotificationAuthorizationStatus::Denied;
        }
        granted = status_ == NotificationAuthorizationStatus::Authorized ||
                  status_ == NotificationAuthorizationStatus::Provisional;
    }
    run([completion = std::move(completion), granted] {
        if (completion) completion(granted, std::nullopt);
    });
}

void InProcessUserNotifications::add(NotificationRequest request) {
    std::lock_guard lock(mutex_);
    posted_.push_back(request);
    delivered_[request.identifier] = std::move(request);
}

void InProcessUserNotifications::setAuthorizationStatus(NotificationAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

NotificationAuthorizationStatus InProcessUserNotifications::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void InProcessUserNotifications::setGrantsRequests(bool grants) {
    std::lock_guard lock(mutex_);
    grants_ = grants;
}

int InProcessUserNotifications::authorizationRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::map<std::string, NotificationRequest> InProcessUserNotifications::delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::vector<NotificationRequest> InProcessUserNotifications::posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

}  // namespace kelvara::platform::sim
