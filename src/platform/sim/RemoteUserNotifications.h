#pragma once
// User notifications of the simulated Mac through kelvara-simd: the
// permission and the notices are the machine's, so `kelvara-sim notices`
// lists what this process posted. Every operation returns at once; the
// round trips and the completions run on the center's own queue. A lost
// link reads as an undecided permission, and a post is then dropped.
#include <memory>

#include "base/Executor.h"
#include "base/SerialQueue.h"
#include "platform/UserNotifications.h"
#include "platform/sim/RemoteLink.h"

namespace kelvara::platform::sim {

class RemoteUserNotifications final : public UserNotificationCenter {
public:
    // queue: runs the center's work on this executor instead of a thread of
    // its own (tests).
    explicit RemoteUserNotifications(std::shared_ptr<RemoteLink> link, Executor* queue = nullptr);
    ~RemoteUserNotifications() override;

    void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(bool alert, bool sound,
                              std::function<void(bool, std::optional<std::string>)> completion) override;
    using UserNotificationCenter::add;
    void add(NotificationRequest request, AddCompletion completion) override;

private:
    std::shared_ptr<RemoteLink> link_;
    // Last: it drains its queued work before the link goes.
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace kelvara::platform::sim
