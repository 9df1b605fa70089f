#pragma once
// User notifications on the simulated Mac, in this process: the permission
// and what is posted are the machine's (the notices on screen by identifier,
// a later one replacing an earlier one, and every post in order). Callbacks
// run on the given executor, or at once without one. Thread-safe.
#include <map>
#include <memory>
#include <vector>

#include "base/Executor.h"
#include "platform/UserNotifications.h"
#include "sim/Machine.h"
#include "sim/MachineNotices.h"

namespace kelvara::platform::sim {

class InProcessUserNotifications final : public UserNotificationCenter {
public:
    // Over notices of its own.
    explicit InProcessUserNotifications(Executor* queue = nullptr);
    // Over the machine's; the machine must outlive the center.
    explicit InProcessUserNotifications(kelvara::sim::Machine& machine, Executor* queue = nullptr);

    void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(bool alert, bool sound,
                              std::function<void(bool, std::optional<std::string>)> completion) override;
    using UserNotificationCenter::add;
    void add(NotificationRequest request, AddCompletion completion) override;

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
    std::unique_ptr<kelvara::sim::MachineNotices> owned_;
    kelvara::sim::MachineNotices& notices_;
};

}  // namespace kelvara::platform::sim
