#pragma once
// The application's fixed notices. Each has its own identifier, so a new
// notice of a kind replaces the one still shown. Nothing is posted without
// permission, and callers never learn whether a notice was shown. Keeps no
// state; callable from any thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/UserNotifications.h"

namespace kelvara::app {

class NotificationService {
public:
    // center null: the process's center at the time of each post.
    explicit NotificationService(std::shared_ptr<platform::UserNotificationCenter> center = nullptr)
        : center_(std::move(center)) {}

    static NotificationService& shared();

    // Asks for alerts and sounds while permission is undecided.
    void requestAuthorizationIfNeeded();

    void topUpWhileUnplugged();
    void topUpWhileCalibration();
    void dischargeWhileUnplugged();
    void dischargeCompleted(int limit);
    void dischargeInfo(bool started);
    void settingsExported(const std::string& path);
    void debugInfoSaved(const std::string& path);
    void helperInstallSuccess();
    // At quit, when the helper did not answer for charging (and, when
    // lidSleepToo, for lid-closed sleep). done runs once the notice is
    // posted or will not be, on any thread.
    void handBackUnfinished(bool lidSleepToo, std::function<void()> done);

private:
    std::shared_ptr<platform::UserNotificationCenter> center() const;
    void send(std::string title, std::string body, std::string identifier, std::function<void()> done = nullptr);

    std::shared_ptr<platform::UserNotificationCenter> center_;
};

}  // namespace kelvara::app
