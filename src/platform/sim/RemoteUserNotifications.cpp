/*
 * Runs each notification call as a task on a serial queue. The task makes one blocking
 * kelvara-simd request and then invokes the caller's completion on that queue. Tasks capture the
 * link rather than this object, and replies are checked for shape before use.
 */
#include "platform/sim/RemoteUserNotifications.h"

#include "base/Log.h"

namespace kelvara::platform::sim {

using nlohmann::json;

namespace {

constexpr const char* kQueueLabel = "com.kelvara.user-notifications";

// Accepts only integers from 0 up to Ephemeral's value; for example, -1 or anything above
// Ephemeral yields nullopt.
std::optional<NotificationAuthorizationStatus> statusFrom(const json& reply) {
    auto it = reply.find("status");
    if (it == reply.end() || !it->is_number_integer()) return std::nullopt;
    auto v = it->get<std::int64_t>();
    if (v < 0 || v > static_cast<std::int64_t>(NotificationAuthorizationStatus::Ephemeral)) return std::nullopt;
    return static_cast<NotificationAuthorizationStatus>(v);
}

}  // namespace

RemoteUserNotifications::RemoteUserNotifications(std::shared_ptr<RemoteLink> link, Executor* queue)
    : link_(std::move(link)),
      queue_(queue ? std::make_unique<SerialQueue>(kQueueLabel, *queue) : std::make_unique<SerialQueue>(kQueueLabel)) {}

RemoteUserNotifications::~RemoteUserNotifications() = default;

void RemoteUserNotifications::getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) {
    queue_->async([link = link_, completion = std::move(completion)] {
        std::string error;
        auto reply = link->request("notices.authorization", json::object(), &error);
        std::optional<NotificationAuthorizationStatus> status;
        if (reply) status = statusFrom(*reply);
        if (!status) Log::write("UserNotifications", "permission unknown: " + (reply ? "bad reply" : error));
        // An unknown status is logged and reported as NotDetermined.
        if (completion) completion(status.value_or(NotificationAuthorizationStatus::NotDetermined));
    });
}

void RemoteUserNotifications::requestAuthorization(bool alert, bool sound,
                                                   std::function<void(bool, std::optional<std::string>)> completion) {
    queue_->async([link = link_, alert, sound, completion = std::move(completion)] {
        std::string error;
        auto reply = link->request("notices.request", {{"alert", alert}, {"sound", sound}}, &error);
        // A lost link or a missing "granted" reads as not granted; only the lost link carries a
        // failure text.
        bool granted = reply && reply->value("granted", false);
        std::optional<std::string> failure;
        if (!reply) failure = error;
        if (completion) completion(granted, failure);
    });
}

void RemoteUserNotifications::add(NotificationRequest request, AddCompletion completion) {
    queue_->async([link = link_, request = std::move(request), completion = std::move(completion)] {
        std::string error;
        auto reply = link->request("notices.add", {{"identifier", request.identifier},
                                                   {"title", request.content.title},
                                                   {"body", request.content.body},
                                                   {"sound", request.content.defaultSound}},
                                   &error);
        std::optional<std::string> refusal;
        if (!reply) {
            Log::write("UserNotifications", "notice " + request.identifier + " not posted: " + error);
            refusal = error;
        } else if (auto it = reply->find("refusal"); it != reply->end() && it->is_string()) {
            refusal = it->get<std::string>();
        }
        if (completion) completion(refusal);
    });
}

}  // namespace kelvara::platform::sim
