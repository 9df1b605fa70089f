#pragma once
// The orange banner shown while the privileged helper is missing or not
// connected: its text, its buttons and the last install or retry message.
// Install operations may complete on any thread; their results are handed to
// the main executor before the message changes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Executor.h"
#include "base/Lifetime.h"

namespace kelvara::app {

struct HelperBannerInput {
    // The helper is connected, deployed by the administrator install or registered.
    bool installed = false;
    std::string daemonStatusText;
    // The system waits for the user to approve the registered daemon.
    bool needsApproval = false;
};

struct HelperBannerActions {
    using Completion = std::function<void(bool success, std::string message)>;
    std::function<void()> retryConnection;
    std::function<void(Completion)> installHelper;
    std::function<void(Completion)> installHelperWithAdminPrivileges;
    std::function<void()> openLoginItemsSettings;
    // Posts the install-success notice.
    std::function<void()> installSucceeded;
};

class HelperBannerModel {
public:
    enum class Action { retry, reinstall, install, installWithAdmin, openSystemSettings };
    struct Button {
        std::string title;
        Action action;
        bool operator==(const Button&) const = default;
    };

    static constexpr const char* kSymbol = "exclamationmark.triangle.fill";
    static constexpr double kDarkFillOpacity = 0.14;
    static constexpr double kLightFillOpacity = 0.10;

    HelperBannerModel(Executor& main, HelperBannerActions actions);

    void setInput(HelperBannerInput input) { input_ = std::move(input); }
    const HelperBannerInput& input() const { return input_; }

    std::string text() const;
    std::vector<Button> buttons() const;
    const std::optional<std::string>& message() const { return message_; }
    void press(Action action);

    // Called after the message changes (on the main executor).
    std::function<void()> onChange;

private:
    HelperBannerActions::Completion onMain(std::function<void(HelperBannerModel&, bool, const std::string&)> fn);
    void setMessage(std::optional<std::string> message);

    Executor& main_;
    HelperBannerActions actions_;
    HelperBannerInput input_;
    std::optional<std::string> message_;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
