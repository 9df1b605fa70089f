/*
 * Wraps a MachineNotices store in the notification-center interface; the store is either the
 * machine's or one this object owns. Each request acts on the store at once, on the calling
 * thread. Only the completion is deferred through run, which posts it to the queue when there is
 * one and otherwise calls it in place. The remaining methods read or set the store for tests.
 */
#include "platform/sim/InProcessUserNotifications.h"

namespace kelvara::platform::sim {

InProcessUserNotifications::InProcessUserNotifications(Executor* queue)
    : queue_(queue), owned_(std::make_unique<kelvara::sim::MachineNotices>()), notices_(*owned_) {}

InProcessUserNotifications::InProcessUserNotifications(kelvara::sim::Machine& machine, Executor* queue)
    : queue_(queue), notices_(machine.notices()) {}

void InProcessUserNotifications::run(std::function<void()> fn) {
    if (queue_) {
        queue_->post(std::move(fn));
    } else {
        fn();
    }
}

void InProcessUserNotifications::getAuthorizationStatus(
    std::function<void(NotificationAuthorizationStatus)> completion) {
    auto status = notices_.authorizationStatus();
    run([completion = std::move(completion), status] {
        if (completion) completion(status);
    });
}

// The alert and sound flags are unused. The store's answer alone decides granting, and no error
// text is passed.
void InProcessUserNotifications::requestAuthorization(bool, bool,
                                                      std::function<void(bool, std::optional<std::string>)> completion) {
    bool granted = notices_.requestAuthorization();
    run([completion = std::move(completion), granted] {
        if (completion) completion(granted, std::nullopt);
    });
}

void InProcessUserNotifications::add(NotificationRequest request, AddCompletion completion) {
    auto error = notices_.post(std::move(request));
    // Without a completion, nothing is queued, but the notice is still stored.
    if (!completion) return;
    run([completion = std::move(completion), error] { completion(error); });
}

void InProcessUserNotifications::setAuthorizationStatus(NotificationAuthorizationStatus status) {
    notices_.setAuthorizationStatus(status);
}

NotificationAuthorizationStatus InProcessUserNotifications::authorizationStatus() const {
    return notices_.authorizationStatus();
}

void InProcessUserNotifications::setGrantsRequests(bool grants) { notices_.setGrantsRequests(grants); }

int InProcessUserNotifications::authorizationRequests() const { return notices_.authorizationRequests(); }

std::map<std::string, NotificationRequest> InProcessUserNotifications::delivered() const {
    std::map<std::string, NotificationRequest> out;
    for (auto& [identifier, notice] : notices_.shown()) out.emplace(identifier, notice.request);
    return out;
}

std::vector<NotificationRequest> InProcessUserNotifications::posted() const {
    std::vector<NotificationRequest> out;
    for (auto& notice : notices_.posted()) out.push_back(notice.request);
    return out;
}

}  // namespace kelvara::platform::sim
