#pragma once
// What the general settings page works over. The settings window hands in
// the shared services; everything the page does outside the application
// (files, the browser, the pasteboard, notices) goes through these members.
// A null pointer or an empty function is a service this build does not
// have yet: its rows are drawn from defaults and do nothing.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/Clock.h"
#include "base/Executor.h"
#include "base/Signal.h"
#include "platform/PropertyValue.h"

namespace kelvara::platform {
class UserDefaults;
class SystemInfo;
class Workspace;
class Pasteboard;
}  // namespace kelvara::platform

namespace kelvara::app {

class SettingsManager;
class ChargeService;
class NotificationService;

// The project's pages on its code-hosting site, fixed at build time.
struct SupportAddresses {
    std::string newIssuePage;
    std::string issueList;
    std::string trackerName;
    std::string releasesPage;
    static SupportAddresses project();
};

// The update checker's published state as the update card reads it.
struct UpdateCheckState {
    bool isChecking = false;
    bool updateAvailable = false;
    std::optional<std::string> latestVersion;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> error;
    std::string currentVersion;
    // A download address the checker accepted; without one there is nothing to download.
    bool canDownload = false;
    // When the checker last finished a check.
    std::optional<WallTime> lastCheckDate;
};

// The login item as the system-integration card reads it.
struct LoginItemState {
    bool isEnabled = false;
    enum class Status { unknown, enabled, disabled, error } status = Status::unknown;
    std::string message;  // with error
};

struct AppearanceServices {
    Executor* main = nullptr;
    SettingsManager* settings = nullptr;
    ChargeService* charge = nullptr;
    // The application's defaults domain, whole, for the settings file.
    std::shared_ptr<platform::UserDefaults> defaults;
    const Clock* clock = nullptr;
    // The user's home folder (Downloads and Desktop lie in it).
    std::filesystem::path home;
    // The application bundle's information dictionary.
    platform::PropertyDict bundleInfo;
    // Null: the process's platform.
    platform::SystemInfo* systemInfo = nullptr;
    NotificationService* notifications = nullptr;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::Pasteboard> pasteboard;
    SupportAddresses addresses = SupportAddresses::project();

    // The update checker.
    std::function<UpdateCheckState()> updateState;
    // Starts a check; done runs once it has ended.
    std::function<void(std::function<void()> done)> checkForUpdates;
    std::function<void()> openDownloadPage;
    // The login item: enable(true) or disable(false), the success ignored.
    std::function<LoginItemState()> loginItemState;
    std::function<bool(bool)> setLoginItem;
    // Something either of them shows changed.
    std::function<Subscription(std::function<void()>)> observeShellServices;
    // Replays the flip dock's animation.
    std::function<void()> testFlipDockAnimation;
};

}  // namespace kelvara::app
