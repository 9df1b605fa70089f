#pragma once
// The simulated Mac's workspace: the addresses handed to it to open (nothing
// really opens; each is recorded, with whether some application took it) and
// the applications running. Thread-safe.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"

namespace kelvara::sim {

struct OpenedURL {
    WallTime time;
    std::string url;
    bool accepted = false;
};

struct RunningApp {
    int pid = 0;
    std::string bundleIdentifier;
    std::string bundlePath;     // the Mac path of the .app folder
    std::string localizedName;
};

class MachineWorkspace {
public:
    // `osMajor` decides which schemes have an application: shortcuts:// only
    // from macOS 13 on. clock must outlive the workspace.
    explicit MachineWorkspace(int osMajor, const Clock& clock = SystemClock::instance())
        : osMajor_(osMajor), clock_(clock) {}

    // True when an application takes the address: http, https, the System
    // Settings deep links, shortcuts where the Shortcuts app exists.
    bool open(const std::string& url);
    // The latest addresses, oldest first: at most kMaxOpenedKept of them and
    // kMaxOpenedBytes of text (the newest is always kept), so that a client
    // opening addresses in a loop cannot grow the daemon without limit.
    std::vector<OpenedURL> opened() const;
    static constexpr std::size_t kMaxOpenedKept = 100;
    static constexpr std::size_t kMaxOpenedBytes = 1024 * 1024;
    // Every open fails while set, for the callers' failure paths.
    void setRefusesOpen(bool refuses);

    // Launching a running bundle identifier again returns its pid.
    int launch(const std::string& bundleIdentifier, std::optional<std::string> name = std::nullopt,
               std::optional<std::string> bundlePath = std::nullopt);
    bool quit(const std::string& bundleIdentifier);
    std::vector<RunningApp> runningApplications() const;

private:
    bool hasHandlerLocked(const std::string& url) const;

    const int osMajor_;
    const Clock& clock_;
    mutable std::mutex mutex_;
    bool refuses_ = false;
    std::deque<OpenedURL> opened_;
    std::size_t openedBytes_ = 0;
    std::vector<RunningApp> apps_;
    int nextPid_ = 20000;
};

}  // namespace kelvara::sim
