/*
 * Keeps the simulated notification permission, a count of permission requests and every posted
 * notice in order, all under one mutex. requestAuthorization settles an undecided status from
 * grants_, post stamps each notice with the clock's wall time, and shown folds the list by
 * identifier.
 */
#include "sim/MachineNotices.h"

namespace kelvara::sim {

using platform::NotificationAuthorizationStatus;

NotificationAuthorizationStatus MachineNotices::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void MachineNotices::setAuthorizationStatus(NotificationAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void MachineNotices::setGrantsRequests(bool grants) {
    std::lock_guard lock(mutex_);
    grants_ = grants;
}

bool MachineNotices::requestAuthorization() {
    std::lock_guard lock(mutex_);
    ++requests_;
    // Only an undecided status takes grants_; a status already set, by an earlier request or by
    // setAuthorizationStatus, stays as it is, though the call is still counted.
    if (status_ == NotificationAuthorizationStatus::NotDetermined) {
        status_ = grants_ ? NotificationAuthorizationStatus::Authorized : NotificationAuthorizationStatus::Denied;
    }
    return status_ == NotificationAuthorizationStatus::Authorized ||
           status_ == NotificationAuthorizationStatus::Provisional;
}

int MachineNotices::authorizationRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<std::string> MachineNotices::post(platform::NotificationRequest request) {
    auto now = clock_.wallNow();
    std::lock_guard lock(mutex_);
    // Only Denied refuses; NotDetermined still records the notice.
    if (status_ == platform::NotificationAuthorizationStatus::Denied) return std::string(kNotAllowed);
    posted_.push_back({now, std::move(request)});
    return std::nullopt;
}

std::vector<PostedNotice> MachineNotices::posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

std::map<std::string, PostedNotice> MachineNotices::shown() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, PostedNotice> byIdentifier;
    // Later posts overwrite earlier ones with the same identifier, so each key holds its newest
    // notice.
    for (const auto& notice : posted_) byIdentifier[notice.request.identifier] = notice;
    return byIdentifier;
}

}  // namespace kelvara::sim
