#pragma once
// The system's user notifications: the application's permission and the
// notices it shows at once. A notice posted with the identifier of one still
// shown replaces it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara::platform {

// The system's values.
enum class NotificationAuthorizationStatus {
    NotDetermined = 0,
    Denied = 1,
    Authorized = 2,
    Provisional = 3,
    Ephemeral = 4,
};

struct NotificationContent {
    std::string title;
    std::string body;
    bool defaultSound = false;
};

// No trigger: shown at once.
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
};

class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;

    // The completion runs on the center's own queue.
    virtual void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) = 0;
    // Asks the user; the completion (may be empty) runs on the center's queue.
    virtual void requestAuthorization(bool alert, bool sound,
                                      std::function<void(bool granted, std::optional<std::string> error)> completion) = 0;
    // The completion (may be empty) runs on the center's queue with the
    // system's error text when the notice was refused.
    using AddCompletion = std::function<void(std::optional<std::string> error)>;
    virtual void add(NotificationRequest request, AddCompletion completion) = 0;
    // Errors are the system's business: nothing is reported back.
    void add(NotificationRequest request) { add(std::move(request), nullptr); }

    // The process's center, installed at start-up; null until then.
    static std::shared_ptr<UserNotificationCenter> current();
    static void setCurrent(std::shared_ptr<UserNotificationCenter> center);
};

}  // namespace kelvara::platform
