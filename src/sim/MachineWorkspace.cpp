/*
 * Records URLs handed to the simulated workspace and tracks running apps, all under one mutex.
 * open decides acceptance from the refuse switch and the URL's scheme, then appends to a history
 * trimmed from the oldest end. launch, quit and runningApplications keep one entry per bundle
 * identifier, with pids counting up from 20000.
 */
#include "sim/MachineWorkspace.h"

#include <algorithm>
#include <cctype>

namespace kelvara::sim {

namespace {

// The scheme, lower-cased; empty when the text has none.
std::string schemeOf(const std::string& url) {
    // Takes the text before the first colon, lower-cased, so "HTTPS:x" gives "https". The result
    // is empty for a leading colon, a digit first, or any character other than letters, digits and
    // +-.
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

// The last path component without ".app": what Finder would show.
std::string nameFromBundle(const std::string& bundleIdentifier, const std::string& path) {
    // Prefers the path's last part with ".app" removed. Otherwise it uses the identifier's text
    // after its last dot.
    auto slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.size() > 4 && last.compare(last.size() - 4, 4, ".app") == 0) return last.substr(0, last.size() - 4);
    auto dot = bundleIdentifier.find_last_of('.');
    return dot == std::string::npos ? bundleIdentifier : bundleIdentifier.substr(dot + 1);
}

}  // namespace

// Caller holds mutex_. "https:" alone is refused but "https:x" is accepted. Any other scheme, or
// none, has no handler.
bool MachineWorkspace::hasHandlerLocked(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    if (scheme == "http" || scheme == "https" || scheme == "x-apple.systempreferences") {
        return url.size() > scheme.size() + 1;
    }
    if (scheme == "shortcuts") return osMajor_ >= 13;
    return false;
}

bool MachineWorkspace::open(const std::string& url) {
    std::lock_guard lock(mutex_);
    // Refused URLs are recorded too, marked as not accepted.
    const bool accepted = !refuses_ && hasHandlerLocked(url);
    opened_.push_back({clock_.wallNow(), url, accepted});
    openedBytes_ += url.size();
    // Never trims the newest entry, so a single URL over the byte limit is kept on its own.
    while (opened_.size() > 1 && (opened_.size() > kMaxOpenedKept || openedBytes_ > kMaxOpenedBytes)) {
        openedBytes_ -= opened_.front().url.size();
        opened_.pop_front();
    }
    return accepted;
}

std::vector<OpenedURL> MachineWorkspace::opened() const {
    std::lock_guard lock(mutex_);
    return {opened_.begin(), opened_.end()};
}

void MachineWorkspace::setRefusesOpen(bool refuses) {
    std::lock_guard lock(mutex_);
    refuses_ = refuses;
}

// A running identifier returns its existing pid and ignores the name and path. Example:
// "com.example.Notes" given neither gets /Applications/Notes.app and the name Notes.
int MachineWorkspace::launch(const std::string& bundleIdentifier, std::optional<std::string> name,
                             std::optional<std::string> bundlePath) {
    std::lock_guard lock(mutex_);
    for (const auto& app : apps_) {
        if (app.bundleIdentifier == bundleIdentifier) return app.pid;
    }
    RunningApp app;
    // Pids only rise, so an app relaunched after quit gets a new pid.
    app.pid = nextPid_++;
    app.bundleIdentifier = bundleIdentifier;
    app.bundlePath = bundlePath.value_or("/Applications/" + nameFromBundle(bundleIdentifier, "") + ".app");
    app.localizedName = name.value_or(nameFromBundle(bundleIdentifier, app.bundlePath));
    apps_.push_back(app);
    return app.pid;
}

bool MachineWorkspace::quit(const std::string& bundleIdentifier) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(apps_.begin(), apps_.end(),
                           [&](const RunningApp& app) { return app.bundleIdentifier == bundleIdentifier; });
    if (it == apps_.end()) return false;
    apps_.erase(it);
    return true;
}

std::vector<RunningApp> MachineWorkspace::runningApplications() const {
    std::lock_guard lock(mutex_);
    return apps_;
}

}  // namespace kelvara::sim
