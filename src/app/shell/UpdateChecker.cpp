/*
 * Runs update checks on the main executor. Each check gets a number in running_, starts a fetch on
 * fetcher_ and arms a timeout. Whichever of finish or the timeout comes first publishes the result
 * through publish or fail, then calls endCheck. Both publish and fail call stamp, so lastCheckDate
 * changes and is written to the defaults after every ended check, successful or not. endCheck
 * cancels the timeout, removes the entry and runs done; a turn later it clears isChecking if no
 * other check remains, and work posted through lifetime_ is dropped once the checker is gone.
 */
#include "app/shell/UpdateChecker.h"

#include <algorithm>
#include <chrono>

#include "app/shell/AppBundleInfo.h"
#include "app/shell/SemanticVersion.h"
#include "platform/Workspace.h"

namespace kelvara::app {

namespace {

bool isWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

UpdateChecker::UpdateChecker(Executor& main, std::optional<QUrl> feedURL, bool automaticallyChecksForUpdates,
                             double updateCheckInterval, UpdateCheckerEnvironment environment)
    : automaticallyChecksForUpdates(automaticallyChecksForUpdates),
      updateCheckInterval(updateCheckInterval),
      main_(main),
      feedURL_(std::move(feedURL)),
      defaults_(environment.defaults ? environment.defaults : platform::UserDefaults::standard()),
      openURL_(std::move(environment.openURL)),
      fetcher_(std::move(environment.extraCertificateAuthority)) {
    // An empty environment version falls back to the bundle's version. The stored date is read
    // once here, so checkForUpdatesIfNeeded measures from the previous run's check.
    currentVersion.set(environment.currentVersion.empty() ? applicationVersion() : environment.currentVersion);
    if (defaults_) {
        if (auto stored = defaults_->object(kLastCheckDateKey)) lastCheckDate.set(stored->asDate());
    }
}

UpdateChecker::~UpdateChecker() {
    // Only the timeouts need cancelling here; fetch results already posted to main_ test alive
    // before touching the checker.
    for (auto& [check, running] : running_) main_.cancel(running.timeout);
}

std::string UpdateChecker::applicationVersion() { return AppBundleInfo::runningVersion(); }

void UpdateChecker::checkForUpdates(std::function<void()> done) {
    isChecking = true;
    error = std::nullopt;
    // Each call gets a fresh number starting at 1, so overlapping checks keep separate entries and
    // separate done callbacks.
    const std::uint64_t check = nextCheck_++;
    running_[check].done = std::move(done);
    // Without a feed the check still ends normally: the error is published, the date stamped, and
    // done runs before this call returns.
    if (!feedURL_) {
        fail("未配置更新源地址");
        endCheck(check);
        return;
    }
    running_[check].fetch = fetcher_.fetch(*feedURL_, [this, alive = lifetime_.weak(), check](UpdateFeedResponse r) {
        // On the fetcher's thread; the checker outlives it (its thread ends
        // first), and the hand-over is dropped if the check timed out.
        main_.post([this, alive, check, r = std::move(r)]() mutable {
            if (!alive.expired()) finish(check, std::move(r));
        });
    });
    // On expiry the fetch is cancelled, so its completion never posts; a result that was already
    // posted finds no entry in finish and is ignored.
    running_[check].timeout =
        main_.postAfter(seconds(kRequestTimeout), weakCapture(this, lifetime_, [check](UpdateChecker& self) {
                            auto it = self.running_.find(check);
                            if (it == self.running_.end()) return;
                            self.fetcher_.cancel(it->second.fetch);
                            self.fail("检查更新失败：请求超时");
                            self.endCheck(check);
                        }));
}

void UpdateChecker::checkForUpdatesIfNeeded(std::function<void()> done) {
    bool due = false;
    if (automaticallyChecksForUpdates) {
        // With an interval of 86400, a last check 90000 seconds ago is due, while one 3600 seconds
        // ago is not.
        const auto& last = lastCheckDate();
        const WallTime now = main_.wallNow();
        // A date in the future means the clock was set back: due as well.
        due = !last || *last > now || std::chrono::duration<double>(now - *last).count() >= updateCheckInterval;
    }
    if (due) {
        checkForUpdates(std::move(done));
    } else if (done) {
        done();
    }
}

void UpdateChecker::finish(std::uint64_t check, UpdateFeedResponse response) {
    if (!running_.count(check)) return;  // already timed out
    // A transport error is reported first, then a refused answer, then an empty feed; only an
    // accepted feed with items reaches publish.
    if (response.transportError) {
        fail("检查更新失败：" + *response.transportError);
    } else if (!response.accepted) {
        fail("网络请求失败");
    } else if (response.items.empty()) {
        fail("未找到可用的更新信息");
    } else {
        publish(response);
    }
    endCheck(check);
}

void UpdateChecker::publish(const UpdateFeedResponse& response) {
    auto items = response.items;
    // The stable sort is descending by parsed version and keeps feed order among equal versions.
    // With items 1.2, 1.10, 1.10, the first listed 1.10 is chosen; a version that does not parse
    // counts as zero.
    std::stable_sort(items.begin(), items.end(), [](const AppcastItem& a, const AppcastItem& b) {
        return SemanticVersion::parseOrZero(a.version) > SemanticVersion::parseOrZero(b.version);
    });
    const AppcastItem& newest = items.front();
    // Only a strictly higher version counts as an update, so an equal version gives false.
    const bool newer = SemanticVersion::parseOrZero(currentVersion()) < SemanticVersion::parseOrZero(newest.version);
    latestVersion = newest.version;
    releaseNotes = newest.releaseNotes ? newest.releaseNotes : newest.title;
    // A download address that is not http(s) is published as none, while latestVersion and
    // updateAvailable are still set.
    downloadURL = newest.downloadURL && isWebAddress(*newest.downloadURL) ? newest.downloadURL : std::nullopt;
    updateAvailable = newer;
    stamp();
}

// A failure clears updateAvailable but leaves latestVersion, releaseNotes and downloadURL from an
// earlier success as they were.
void UpdateChecker::fail(const std::string& text) {
    error = text;
    updateAvailable = false;
    stamp();
}

// Since both outcomes stamp, a failed check also puts off the next automatic check by a full
// interval.
void UpdateChecker::stamp() {
    const WallTime now = main_.wallNow();
    lastCheckDate = now;
    if (defaults_) defaults_->set(kLastCheckDateKey, platform::PropertyValue::date(now));
}

void UpdateChecker::endCheck(std::uint64_t check) {
    auto it = running_.find(check);
    // A check that has already ended returns here, so finish and the timeout can each reach
    // endCheck for the same number.
    if (it == running_.end()) return;
    main_.cancel(it->second.timeout);
    // done is moved out and the entry erased before it runs, so a done that starts another check
    // changes running_ without touching this entry.
    auto done = std::move(it->second.done);
    running_.erase(it);
    // Dropped a turn after the results, once no other check runs.
    main_.post(weakCapture(this, lifetime_, [](UpdateChecker& self) {
        if (self.running_.empty()) self.isChecking = false;
    }));
    if (done) done();
}

// The address is checked again even though publish filtered it. An injected opener takes
// precedence over the platform workspace; with neither, nothing happens.
void UpdateChecker::openDownloadPage() {
    const auto& address = downloadURL();
    if (!address || !isWebAddress(*address)) return;
    if (openURL_) {
        openURL_(*address);
    } else if (auto workspace = platform::Workspace::current()) {
        workspace->openURL(*address);
    }
}

}  // namespace kelvara::app
