#pragma once
// Finds out whether a newer release exists: reads the update feed, takes
// its highest version and compares it with the running one. It never
// downloads or runs a release; openDownloadPage() hands an http(s) address
// to the workspace. Published state changes on the main thread only.
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/UpdateFeedFetcher.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "platform/UserDefaults.h"

namespace kelvara::app {

struct UpdateCheckerEnvironment {
    // The running version; empty: the application's own.
    std::string currentVersion;
    // Where "lastUpdateCheckDate" is kept; null: the standard defaults.
    std::shared_ptr<platform::UserDefaults> defaults;
    // Trusted for a feed on this machine only.
    std::optional<QByteArray> extraCertificateAuthority;
    // Opens an address in the browser; empty: the platform's workspace.
    std::function<bool(const std::string&)> openURL;
};

class UpdateChecker {
public:
    static constexpr const char* kLastCheckDateKey = "lastUpdateCheckDate";
    // A stalled server ends the check after this long.
    static constexpr double kRequestTimeout = 60;

    UpdateChecker(Executor& main, std::optional<QUrl> feedURL, bool automaticallyChecksForUpdates,
                  double updateCheckInterval, UpdateCheckerEnvironment environment = {});
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    WillChangeSignal objectWillChange;
    Published<bool> isChecking{false, &objectWillChange};
    Published<std::optional<WallTime>> lastCheckDate{std::nullopt, &objectWillChange};
    Published<bool> updateAvailable{false, &objectWillChange};
    Published<std::optional<std::string>> latestVersion{std::nullopt, &objectWillChange};
    // Shown as plain text wherever they are shown.
    Published<std::optional<std::string>> releaseNotes{std::nullopt, &objectWillChange};
    // Only http and https addresses are published.
    Published<std::optional<std::string>> downloadURL{std::nullopt, &objectWillChange};
    Published<std::optional<std::string>> error{std::nullopt, &objectWillChange};
    Published<std::string> currentVersion{std::string(), &objectWillChange};

    const std::optional<QUrl>& feedURL() const { return feedURL_; }
    bool automaticallyChecksForUpdates = true;
    double updateCheckInterval = 86400;

    // One check; done (optional) runs on the main thread once its result is
    // published. A call made while checks run is a check of its own;
    // isChecking stays up until the last one has ended.
    void checkForUpdates(std::function<void()> done = {});
    // A check when automatic checks are on and the last one is absent, in
    // the future (the clock was set back) or at least the interval old;
    // otherwise done runs at once.
    void checkForUpdatesIfNeeded(std::function<void()> done = {});
    void openDownloadPage();

    // The application's own version, from its information property list.
    static std::string applicationVersion();

private:
    void finish(std::uint64_t check, UpdateFeedResponse response);
    void fail(const std::string& text);
    void publish(const UpdateFeedResponse& response);
    void stamp();
    void endCheck(std::uint64_t check);

    Executor& main_;
    std::optional<QUrl> feedURL_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::function<bool(const std::string&)> openURL_;
    struct Running {
        std::uint64_t fetch = 0;
        TaskId timeout = 0;
        std::function<void()> done;
    };
    std::map<std::uint64_t, Running> running_;
    std::uint64_t nextCheck_ = 1;
    Lifetime lifetime_;
    // Last: its thread ends before anything it reports to goes away.
    UpdateFeedFetcher fetcher_;
};

}  // namespace kelvara::app
