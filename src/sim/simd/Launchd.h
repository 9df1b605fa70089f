#pragma once
// kelvara-simd's launchd. Jobs come from property lists in
// <root>/Library/LaunchDaemons (rescanned every second and on every request)
// and from service-management registrations of a property list inside an
// application bundle. For each job launchd binds the sockets of its
// services and, on the first connection, starts the program with the
// listening sockets and the privileged channel inherited; the connection
// waits in the backlog for the program to accept it. When the program ends,
// the next connection starts it again. A registered job holds the privileged
// channel only while its program's signature verifies: anyone may put a
// bundle in /Applications, while the LaunchDaemons folder is the
// administrator's: a property list there, and the program it names, load
// only when recorded as root:wheel and writable by their owner alone. A job
// booted out stays out until it is bootstrapped again. A property list the
// folder scan found after start is taken over by its first bootstrap, as a
// Mac loads such a list by that bootstrap alone. Each start runs a sealed
// copy of the program, the bytes that were checked.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "platform/ServiceManagement.h"
#include "sim/simd/CodeIdentityStore.h"
#include "sim/simd/FileOwners.h"
#include "sim/simd/LaunchdJobSpec.h"

namespace kelvara::sim {

class Launchd {
public:
    // pid: the process holding the other end.
    using ServePrivileged = std::function<void(int fd, int pid)>;

    // Descriptor numbers a started program finds its channel and sockets at.
    static constexpr int kPrivilegedChannelFd = 3;
    static constexpr int kFirstListenerFd = 4;
    // A job is started at most once per this interval, so a program that
    // dies at once cannot spin.
    static constexpr std::chrono::milliseconds kMinimumSpacing{1000};

    struct JobInfo {
        std::string label;
        std::string state;  // "waiting" or "running"
        int pid = 0;
        int runs = 0;
        std::optional<int> lastExit;
        std::string program;
        std::vector<std::string> services;
        std::string source;  // host path of the property list
        bool registered = false;
        std::string sourceOwner;   // "root:wheel 644", see FileOwners::describe
        std::string programOwner;
    };

    Launchd(std::filesystem::path root, CodeIdentityStore& identities, FileOwners& owners,
            ServePrivileged servePrivileged);
    ~Launchd();
    Launchd(const Launchd&) = delete;
    Launchd& operator=(const Launchd&) = delete;

    // Loads the registrations and the LaunchDaemons folder, then watches.
    void start();
    // Stops every job (SIGTERM, then SIGKILL) and removes the sockets.
    void stop();

    std::vector<JobInfo> list();
    platform::DaemonServiceStatus status(const std::string& macPlistPath);
    bool registerDaemon(const std::string& macPlistPath, std::string* error);
    bool unregisterDaemon(const std::string& macPlistPath, std::string* error);

    // With approval required, a new registration waits (status 2, not
    // loaded) until the user switches it on under Login Items: approve.
    void setApprovalRequired(bool required);
    bool approvalRequired();
    bool approve(const std::string& label, std::string* error);

    // launchctl's system domain. The property list of a bootstrap is a host
    // path under the root or a Mac path, inside /Library/LaunchDaemons.
    bool bootstrap(const std::string& plistPath, std::string* error);
    bool bootout(const std::string& label, std::string* error);
    // Starts the job now; with kill, a running instance is stopped first.
    bool kickstart(const std::string& label, bool kill, std::string* error);

    // A running job's process (of a job that holds the privileged channel),
    // a process run as root on the administrator's behalf, or one they
    // started (directly or further down): they run as root on the simulated
    // Mac.
    bool isJobOrDescendant(pid_t pid);
    void addRootProcess(pid_t pid);
    void removeRootProcess(pid_t pid);

    static std::filesystem::path registrationsFile(const std::filesystem::path& root) {
        return root / "var" / "db" / "launchd" / "registered.json";
    }

private:
    struct Stamp {
        std::int64_t mtimeNs = 0;
        std::int64_t ctimeNs = 0;  // a change of mode counts too
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Job {
        LaunchdJobSpec definition;
        std::filesystem::path source;
        bool registered = false;
        // Loaded at start or by a bootstrap, not only found by the folder scan.
        bool bootstrapped = false;
        Stamp stamp;
        std::vector<int> listeners;
        std::vector<std::filesystem::path> socketPaths;
        pid_t pid = -1;
        int pidfd = -1;
        bool privileged = false;  // of the running process
        std::chrono::steady_clock::time_point lastStart{};
        int runs = 0;
        std::optional<int> lastExit;
    };
    struct Stopping {
        pid_t pid;
        int pidfd;
        std::chrono::steady_clock::time_point killAt;
        bool killed = false;
    };

    void loop();
    void wake();
    void rescanLocked();
    bool loadLocked(const std::filesystem::path& source, bool registered, const Stamp& stamp, std::string* error);
    void unloadLocked(const std::string& label);
    void stopProcessLocked(const std::string& label, Job& job);
    bool bindLocked(Job& job, std::string* error);
    void spawnLocked(Job& job);
    void reapLocked();
    void drainBacklog(Job& job);
    void saveRegistrationsLocked();
    std::filesystem::path hostPathOf(const std::string& macPlistPath) const;

    static std::optional<Stamp> stampOf(const std::filesystem::path& file);

    const std::filesystem::path root_;
    CodeIdentityStore& identities_;
    FileOwners& owners_;
    const ServePrivileged servePrivileged_;

    std::mutex mutex_;
    std::map<std::string, Job> jobs_;
    std::set<std::string> registered_;  // Mac paths of registered property lists
    std::set<std::string> awaitingApproval_;
    std::multiset<pid_t> rootProcesses_;  // of those, the ones the user has not approved
    bool approvalRequired_ = false;
    std::map<std::filesystem::path, Stamp> failed_;  // not retried until the file changes
    std::set<std::filesystem::path> bootedOut_;      // not loaded until bootstrapped
    std::uint64_t ownersSeen_ = 0;                   // FileOwners::generation at the last scan
    std::vector<Stopping> stopping_;
    std::chrono::steady_clock::time_point lastScan_{};
    bool stopped_ = false;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace kelvara::sim
