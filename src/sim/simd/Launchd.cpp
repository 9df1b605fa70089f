/*
 * Simulates launchd's system domain. Jobs come from property lists in the root's
 * Library/LaunchDaemons and from property lists registered inside application bundles. Each job's
 * service sockets are bound when it loads, and its program is started only when a client connects.
 * A background thread (loop) rescans every second, reaps exits, and polls three things: the wake
 * pipe, running jobs' pidfds and idle jobs' listeners. Job state is guarded by mutex_, which
 * methods ending in Locked expect held. Every start runs a sealed memory copy of the program bytes
 * that were checked.
 */
#include "sim/simd/Launchd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/Format.h"
#include "base/Log.h"
#include "platform/LaunchActivation.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/xpc/XPCListener.h"

// spawnLocked walks environ to pass the daemon's own environment to each job, minus the variables
// it sets itself.
extern char** environ;

namespace kelvara::sim {

namespace {

constexpr const char* kLaunchdLog = "launchd";
// kScanInterval paces the rescans. kStopGrace is the time between SIGTERM and SIGKILL, and also
// how long stop() waits for processes before killing them.
constexpr auto kScanInterval = std::chrono::seconds(1);
constexpr auto kStopGrace = std::chrono::seconds(3);
// Descriptors are moved this high in the child before they are placed, so
// no placement overwrites a source still to be placed.
constexpr int kHighFd = 1000;

// Resets the variable to -1, so closing it a second time does nothing.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A pidfd becomes readable when the process exits, which loop polls. It is -1 where the system
// call is missing, and loop then wakes every 50 ms to reap instead. FD_CLOEXEC keeps it out of
// spawned children.
int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

// Follows the shell convention: a process killed by signal 9 reports 137. A stopped or continued
// status gives nullopt.
std::optional<int> exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
}

// An empty path discards output. O_NOFOLLOW refuses a symbolic link as the last component. If the
// file cannot be opened, output goes to /dev/null and the start goes on; -1 is returned only if
// /dev/null itself fails.
int openOutput(const std::filesystem::path& path) {
    if (path.empty()) return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        Log::writef(kLaunchdLog, "cannot open %s: %s; output discarded", path.c_str(), std::strerror(errno));
        fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    return fd;
}

std::optional<pid_t> parentOf(pid_t pid) {
    // nullopt when the process no longer exists and its stat file cannot be read.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
    auto close = line.rfind(')');
    // The last ')' ends the command name, and at least one character must follow ") S ". Example:
    // "42 (a) b) S 7 7 ..." finds the parenthesis before " S", and strtol reads 7.
    if (close == std::string::npos || close + 4 >= line.size()) return std::nullopt;
    const char* rest = line.c_str() + close + 4;  // past ") S "
    char* end = nullptr;
    long parent = std::strtol(rest, &end, 10);
    if (end == rest) return std::nullopt;
    return static_cast<pid_t>(parent);
}

// The program's bytes in a sealed memory file, or -1 with the reason. The
// file is opened once; judge sees it as opened, before and after the copy,
// and may refuse it.
int sealedCopyOf(const std::filesystem::path& program, const std::string& name,
                 const std::function<std::optional<std::string>(const struct stat&)>& judge, std::string* why) {
    // Every check and the copy go through this one descriptor, so a file put at the path meanwhile
    // is never the one judged or copied.
    int source = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (source < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    int image = -1;
    auto fail = [&](const std::string& reason) {
        *why = reason;
        closeFd(source);
        closeFd(image);
        return -1;
    };
    struct stat before{};
    if (::fstat(source, &before) != 0 || !S_ISREG(before.st_mode)) return fail("not a regular file");
    // At least one execute bit is required; otherwise the start fails with EACCES, as exec would.
    if (!(before.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return fail(std::strerror(EACCES));
    if (judge) {
        if (auto refusal = judge(before)) return fail(*refusal);
    }
    // MFD_ALLOW_SEALING lets the copy be frozen below. The job label names the memory file.
    image = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (image < 0) return fail(std::string("cannot copy: ") + std::strerror(errno));
    char buffer[64 * 1024];
    // Copies until end of file. Interrupted reads and writes are retried, and a short write
    // continues from where it stopped.
    for (;;) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::string("cannot read: ") + std::strerror(errno));
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(image, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return fail(std::string("cannot copy: ") + std::strerror(errno));
            done += put;
        }
    }
    // What judge accepted must still hold once the bytes are read (a file
    // written meanwhile has lost its owner's record).
    struct stat after{};
    // Owner records hold only while the file's change time stays the same, so a write during the
    // copy makes judge refuse the second fstat. Jobs without a judge skip this recheck.
    if (judge && (::fstat(source, &after) != 0 || judge(after))) return fail("changed while it was read");
    // The seals forbid any later resize, write or further sealing, so what execveat runs is
    // exactly what was read.
    if (::fcntl(image, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        return fail(std::string("cannot seal the copy: ") + std::strerror(errno));
    }
    closeFd(source);
    // The caller owns the returned descriptor.
    return image;
}

// An interpreter reopens its script through /dev/fd, so a script's image
// must stay open across the exec.
bool isScript(int image) {
    char head[2] = {};
    // pread leaves the file offset alone; a file shorter than two bytes is not a script.
    return ::pread(image, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

// Only stores its arguments; nothing runs until start(), and the destructor stops everything.
Launchd::Launchd(std::filesystem::path root, CodeIdentityStore& identities, FileOwners& owners,
                 ServePrivileged servePrivileged)
    : root_(std::move(root)), identities_(identities), owners_(owners), servePrivileged_(std::move(servePrivileged)) {}

Launchd::~Launchd() { stop(); }

std::optional<Launchd::Stamp> Launchd::stampOf(const std::filesystem::path& file) {
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Any edit or replacement moves at least the change time, so comparing stamps detects it.
    // Example: mtime 5 s 7 ns becomes 5000000007. A missing or non-regular file gives nullopt.
    return Stamp{st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                 st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec, static_cast<std::uintmax_t>(st.st_size)};
}

std::filesystem::path Launchd::hostPathOf(const std::string& macPlistPath) const {
    return LaunchdJobSpec::mapInsideRoot(macPlistPath, root_);
}

void Launchd::start() {
    // The wake pipe must exist before anything can wake loop. It is nonblocking, so wake never
    // blocks and the drain in loop stops once the pipe is empty.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::writef(kLaunchdLog, "cannot create a pipe: %s", std::strerror(errno));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Restores registrations and pending approvals saved by saveRegistrationsLocked; a missing
        // file means none.
        std::ifstream in(registrationsFile(root_));
        if (in) {
            try {
                auto j = nlohmann::json::parse(in);
                for (const auto& p : j.at("plists")) registered_.insert(p.get<std::string>());
                for (const auto& p : j.value("awaitingApproval", nlohmann::json::array())) {
                    awaitingApproval_.insert(p.get<std::string>());
                }
            } catch (const nlohmann::json::exception&) {
                Log::write(kLaunchdLog, "registrations unreadable; starting with none");
            }
        }
        rescanLocked();
        // What the folder holds at start is loaded as at boot.
        for (auto& [label, job] : jobs_) job.bootstrapped = true;
    }
    // The thread starts only after the first scan has finished under the lock.
    thread_ = std::thread([this] { loop(); });
}

void Launchd::wake() {
    if (wake_[1] >= 0) {
        char b = 1;
        // One byte makes poll in loop return. A write refused because the pipe is full still
        // leaves it readable, so the result is ignored.
        [[maybe_unused]] auto n = ::write(wake_[1], &b, 1);
    }
}

void Launchd::stop() {
    {
        std::lock_guard lock(mutex_);
        // Only the first call proceeds; the destructor's call after an explicit stop returns here.
        if (stopped_) return;
        stopped_ = true;
    }
    // loop must see stopped_ and be joined before jobs are unloaded, or it could start them again.
    wake();
    if (thread_.joinable()) thread_.join();
    std::unique_lock lock(mutex_);
    std::vector<std::string> labels;
    // Labels are copied first because unloadLocked erases from jobs_.
    for (const auto& [label, job] : jobs_) labels.push_back(label);
    for (const auto& label : labels) unloadLocked(label);
    auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    // Waits up to kStopGrace for SIGTERMed processes to exit, releasing the lock between checks.
    while (!stopping_.empty() && std::chrono::steady_clock::now() < deadline) {
        reapLocked();
        if (stopping_.empty()) break;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
    }
    // Whatever is left is SIGKILLed and waited for blocking, so no child outlives stop().
    for (auto& s : stopping_) {
        ::kill(s.pid, SIGKILL);
        while (::waitpid(s.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        closeFd(s.pidfd);
    }
    stopping_.clear();
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

void Launchd::rescanLocked() {
    lastScan_ = std::chrono::steady_clock::now();
    // A new owner may make a refused job acceptable.
    if (auto owners = owners_.generation(); owners != ownersSeen_) {
        ownersSeen_ = owners;
        failed_.clear();
    }
    // Maps each candidate host path to its stamp and whether it came from a registration.
    std::map<std::filesystem::path, std::pair<Stamp, bool>> sources;
    std::error_code ec;
    const auto folder = root_ / "Library" / "LaunchDaemons";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".plist") continue;
        // A booted-out property list stays unloaded until bootstrap or registerDaemon clears it.
        if (bootedOut_.count(it->path())) continue;
        if (auto stamp = stampOf(it->path())) sources[it->path()] = {*stamp, false};
    }
    for (const auto& mac : registered_) {
        // Registrations waiting for approval are not loaded.
        if (awaitingApproval_.count(mac)) continue;
        auto host = hostPathOf(mac);
        if (host.empty() || bootedOut_.count(host)) continue;
        if (auto stamp = stampOf(host)) sources[host] = {*stamp, true};
    }
    std::vector<std::string> gone;
    for (const auto& [label, job] : jobs_) {
        auto it = sources.find(job.source);
        // A job is unloaded when its file vanished, its stamp changed, or it moved between folder
        // and registration. An unloaded source with an unchanged stamp loads again in the loop
        // below during this same scan.
        if (it == sources.end() || !(it->second.first == job.stamp) || it->second.second != job.registered) {
            gone.push_back(label);
        }
    }
    for (const auto& label : gone) {
        Log::writef(kLaunchdLog, "%s: property list changed or removed; unloading", label.c_str());
        unloadLocked(label);
    }
    // A refusal is forgotten once its file changes or disappears, so an edited file is tried again
    // while an unchanged one is not retried every second.
    std::erase_if(failed_, [&](const auto& entry) {
        auto it = sources.find(entry.first);
        return it == sources.end() || !(it->second.first == entry.second);
    });
    for (const auto& [source, info] : sources) {
        bool loaded = false;
        // Skips sources that already back a loaded job.
        for (const auto& [label, job] : jobs_) loaded = loaded || job.source == source;
        if (loaded || failed_.count(source)) continue;
        std::string error;
        if (!loadLocked(source, info.second, info.first, &error)) {
            Log::writef(kLaunchdLog, "not loading %s: %s", source.c_str(), error.c_str());
            failed_[source] = info.first;
        }
    }
}

bool Launchd::loadLocked(const std::filesystem::path& source, bool registered, const Stamp& stamp,
                         std::string* error) {
    auto definition = LaunchdJobSpec::fromFile(source, root_, error);
    if (!definition) return false;
    if (registered) {
        // What service management accepts: a program shipped in the same
        // signed bundle as the property list.
        auto bundle = LaunchdJobSpec::enclosingBundle(source);
        std::error_code ec;
        // weakly_canonical resolves symbolic links, so a link inside the bundle that points
        // elsewhere counts as outside. Example: bundle A.app and program A.app/Contents/MacOS/h
        // give Contents/MacOS/h; program usr/bin/h gives a path starting with "..", which is
        // refused. Any error from either call also refuses.
        auto program = std::filesystem::weakly_canonical(definition->program, ec);
        auto bundleReal = std::filesystem::weakly_canonical(bundle, ec);
        auto rel = program.lexically_relative(bundleReal);
        if (bundle.empty() || ec || rel.empty() || *rel.begin() == "..") {
            if (error) *error = "the program must lie inside the application bundle";
            return false;
        }
        if (!identities_.identityOfFile(definition->program)) {
            if (error) *error = "the program is not signed";
            return false;
        }
    } else {
        // For folder jobs, both the property list and the program must pass FileOwners' root:wheel
        // test.
        for (const auto& file : {source, definition->program}) {
            if (auto why = owners_.notAdministrators(file)) {
                if (error) *error = *why;
                return false;
            }
        }
    }
    // Labels are unique across all sources; the job loaded first keeps its label.
    if (jobs_.count(definition->label)) {
        if (error) *error = "label " + definition->label + " is already loaded from " + jobs_[definition->label].source.string();
        return false;
    }
    Job job;
    job.definition = std::move(*definition);
    job.source = source;
    job.registered = registered;
    job.stamp = stamp;
    // Sockets are bound at load time, so clients can connect before the program ever runs.
    if (!bindLocked(job, error)) return false;
    Log::writef(kLaunchdLog, "loaded %s (%s)", job.definition.label.c_str(), job.definition.program.c_str());
    std::string label = job.definition.label;
    jobs_.emplace(label, std::move(job));
    // Wakes loop so it starts polling the new listeners now.
    wake();
    return true;
}

bool Launchd::bindLocked(Job& job, std::string* error) {
    // Undoes every socket already bound for this job, so a refused load leaves no files or
    // descriptors behind.
    auto fail = [&](const std::string& why) {
        for (int& fd : job.listeners) closeFd(fd);
        for (const auto& p : job.socketPaths) ::unlink(p.c_str());
        job.listeners.clear();
        job.socketPaths.clear();
        if (error) *error = why;
        return false;
    };
    for (const auto& name : job.definition.services) {
        auto path = platform::XPCListener::socketPath(name);
        if (path.empty()) return fail("invalid service name " + name);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        struct stat st{};
        // An existing socket file is probed by connecting to it. A successful connection means
        // another listener owns the service name; otherwise the file is stale and is removed. A
        // file that is not a socket refuses the load.
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode)) return fail(path.string() + " exists and is not a socket");
            int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // addr was zeroed, so the copied path ends with a zero byte.
            std::memcpy(addr.sun_path, path.c_str(), path.native().size());
            bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
            if (probe >= 0) ::close(probe);
            if (live) return fail("service " + name + " already has a listener");
            ::unlink(path.c_str());
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.native().size());
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            std::string why = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return fail("cannot bind " + path.string() + ": " + why);
        }
        job.socketPaths.push_back(path);
        job.listeners.push_back(fd);
        ::chmod(path.c_str(), 0600);
        if (::listen(fd, 64) != 0) return fail("cannot listen on " + path.string() + ": " + std::strerror(errno));
    }
    return true;
}

void Launchd::unloadLocked(const std::string& label) {
    // Listeners are closed and socket files removed before the process is stopped, so new clients
    // are refused instead of queued.
    auto it = jobs_.find(label);
    if (it == jobs_.end()) return;
    Job& job = it->second;
    for (int& fd : job.listeners) closeFd(fd);
    for (const auto& p : job.socketPaths) ::unlink(p.c_str());
    stopProcessLocked(label, job);
    jobs_.erase(it);
    Log::writef(kLaunchdLog, "unloaded %s", label.c_str());
}

void Launchd::stopProcessLocked(const std::string& label, Job& job) {
    if (job.pid <= 0) return;
    ::kill(job.pid, SIGTERM);
    // The process and its pidfd move to stopping_ with a SIGKILL deadline. The job's fields are
    // cleared so reapLocked no longer waits on it through the job.
    stopping_.push_back({job.pid, job.pidfd, std::chrono::steady_clock::now() + kStopGrace});
    Log::writef(kLaunchdLog, "%s: stopping pid %d", label.c_str(), job.pid);
    job.pid = -1;
    job.pidfd = -1;
}

void Launchd::reapLocked() {
    auto now = std::chrono::steady_clock::now();
    for (auto& [label, job] : jobs_) {
        if (job.pid <= 0) continue;
        int status = 0;
        pid_t got = ::waitpid(job.pid, &status, WNOHANG);
        if (got != job.pid) continue;
        // The exit is recorded so list can report lastExit.
        job.lastExit = exitCodeOf(status);
        Log::writef(kLaunchdLog, "%s: pid %d exited with status %d", label.c_str(), job.pid, job.lastExit.value_or(-1));
        job.pid = -1;
        closeFd(job.pidfd);
    }
    // Entries leave stopping_ only once waited for. Each gets SIGKILL once, after its deadline.
    std::erase_if(stopping_, [&](Stopping& s) {
        if (::waitpid(s.pid, nullptr, WNOHANG) == s.pid) {
            closeFd(s.pidfd);
            return true;
        }
        if (!s.killed && now >= s.killAt) {
            ::kill(s.pid, SIGKILL);
            s.killed = true;
        }
        return false;
    });
}

void Launchd::drainBacklog(Job& job) {
    // Nobody will accept them: the clients learn so at once.
    for (int fd : job.listeners) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) break;
            ::close(c);
        }
    }
}

void Launchd::spawnLocked(Job& job) {
    const LaunchdJobSpec& definition = job.definition;
    // lastStart and runs advance even when the start fails, so loop waits kMinimumSpacing before
    // the next attempt.
    job.lastStart = std::chrono::steady_clock::now();
    job.runs++;

    // Everything the child needs is built before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argvStore = definition.arguments;
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string programPath = definition.program.string();

    // Checked at every start: the program may have changed since the job
    // was loaded. What runs is the very bytes checked: a sealed copy taken
    // through one descriptor, so a program swapped or rewritten at its path
    // meanwhile never runs with the job's rights.
    std::function<std::optional<std::string>(const struct stat&)> judge;
    // Registered jobs get no owner judge; their trust comes from the signature checked on the
    // image below.
    if (!job.registered) {
        judge = [this, &definition](const struct stat& st) { return owners_.notAdministrators(definition.program, st); };
    }
    std::string refusal;
    int image = sealedCopyOf(definition.program, definition.label, judge, &refusal);
    if (image < 0) {
        Log::writef(kLaunchdLog, "%s: not started: %s: %s", definition.label.c_str(), programPath.c_str(), refusal.c_str());
        // 127 is the shell's status for a command that could not run.
        job.lastExit = 127;
        drainBacklog(job);
        return;
    }
    bool privileged = true;
    if (job.registered) {
        // The identity is computed from the sealed image, the same bytes that will run. A
        // signature that does not verify still starts the job, but without the privileged channel.
        auto identity = identities_.identityOfContent(image);
        privileged = identity && CodeIdentityStore::verifies(*identity);
        if (!privileged) {
            Log::writef(kLaunchdLog, "%s: the signature of %s does not verify; started without the privileged channel",
                        definition.label.c_str(), programPath.c_str());
        }
    }
    const bool script = isScript(image);

    std::string sockets;
    for (std::size_t i = 0; i < definition.services.size(); ++i) {
        // Builds name=fd pairs separated by ';'. Example: services a and b give "a=F;b=F+1" with F
        // being kFirstListenerFd.
        sockets += format("%s%s=%d", i ? ";" : "", definition.services[i].c_str(), kFirstListenerFd + static_cast<int>(i));
    }
    // Inherited entries with these prefixes are dropped, so the child sees only the values set
    // below. An unprivileged child gets no privileged-channel variable at all.
    const std::vector<std::string> ours = {std::string(platform::sim::remote::kPrivilegedFdVariable) + "=",
                                           std::string(platform::LaunchActivation::kSocketsVariable) + "=",
                                           "KELVARA_SIM_ROOT=", "XPC_SERVICE_NAME="};
    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& prefix : ours) replaced = replaced || entry.rfind(prefix, 0) == 0;
        if (!replaced) envStore.push_back(std::move(entry));
    }
    if (privileged) envStore.push_back(ours[0] + std::to_string(kPrivilegedChannelFd));
    envStore.push_back(ours[1] + sockets);
    envStore.push_back(ours[2] + root_.string());
    envStore.push_back(ours[3] + definition.label);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string rootPath = root_.string();

    int channel[2] = {-1, -1};
    // The report pipe's write end is close-on-exec, so a successful exec closes it and the parent
    // reads end of file; a failed exec writes its errno.
    int report[2] = {-1, -1};
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = openOutput(definition.standardOut);
    int err = openOutput(definition.standardError);
    auto closeAll = [&] {
        for (int* fd : {&channel[0], &channel[1], &report[0], &report[1], &in, &out, &err, &image}) closeFd(*fd);
    };
    if (in < 0 || out < 0 || err < 0 ||
        (privileged && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) ||
        ::pipe2(report, O_CLOEXEC) != 0) {
        Log::writef(kLaunchdLog, "%s: cannot prepare the start: %s", definition.label.c_str(), std::strerror(errno));
        closeAll();
        drainBacklog(job);
        return;
    }
    // Without the channel its place holds /dev/null, so the sockets keep
    // their numbers.
    std::vector<int> sources = {in, out, err, privileged ? channel[1] : in};
    sources.insert(sources.end(), job.listeners.begin(), job.listeners.end());
    const int count = static_cast<int>(sources.size());

    pid_t pid = ::fork();
    // The child resets the signal mask and SIGPIPE inherited from the daemon, and starts its own
    // session.
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::setsid();
        int high[64];
        // Every source is first copied above kHighFd, so the dup2 calls into 0..count-1 cannot
        // overwrite a source with a low number still to be placed. dup2 clears close-on-exec on
        // its target, so the placed descriptors survive exec.
        for (int i = 0; i < count; ++i) high[i] = ::fcntl(sources[static_cast<std::size_t>(i)], F_DUPFD, kHighFd);
        const int reportHigh = ::fcntl(report[1], F_DUPFD, kHighFd);
        const int imageHigh = ::fcntl(image, F_DUPFD, kHighFd);
        // 0, 1, 2, the channel at 3, then the listeners; the report pipe
        // just past them, closed by a successful exec, then the image.
        for (int i = 0; i < count; ++i) ::dup2(high[i], i);
        const int reportFd = count;
        ::dup2(reportHigh, reportFd);
        ::fcntl(reportFd, F_SETFD, FD_CLOEXEC);
        const int imageFd = count + 1;
        ::dup2(imageHigh, imageFd);
        // Only a script keeps its image open, for the interpreter to reopen through /dev/fd.
        if (!script) ::fcntl(imageFd, F_SETFD, FD_CLOEXEC);
        ::close_range(static_cast<unsigned>(imageFd + 1), ~0U, 0);
        if (::chdir(rootPath.c_str()) != 0) {
            // Not fatal: the program works with absolute paths.
        }
        ::syscall(SYS_execveat, imageFd, "", argv.data(), envp.data(), AT_EMPTY_PATH);
        int why = errno;
        // Reached only when exec failed; the parent reads this errno.
        [[maybe_unused]] auto n = ::write(reportFd, &why, sizeof why);
        ::_exit(127);
    }
    // errno is saved before the closes below can change it.
    int forkErrno = errno;
    closeFd(image);
    // The parent must drop its write end, or the read below would never see end of file.
    closeFd(report[1]);
    closeFd(channel[1]);
    closeFd(in);
    closeFd(out);
    closeFd(err);
    if (pid < 0) {
        Log::writef(kLaunchdLog, "%s: cannot fork: %s", definition.label.c_str(), std::strerror(forkErrno));
        closeAll();
        drainBacklog(job);
        return;
    }
    int execErrno = 0;
    ssize_t got;
    // Blocks until exec succeeds (end of file, 0 bytes) or fails (errno bytes).
    while ((got = ::read(report[0], &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    closeFd(report[0]);
    if (got > 0) {
        // The failed child exits with 127 at once and is waited for here, so no zombie is left.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        Log::writef(kLaunchdLog, "%s: cannot start %s: %s", definition.label.c_str(), programPath.c_str(), std::strerror(execErrno));
        job.lastExit = 127;
        closeAll();
        drainBacklog(job);
        return;
    }
    job.pid = pid;
    // The pidfd may be -1; loop then reaps this job by waking every 50 ms.
    job.pidfd = pidfdOpen(pid);
    job.privileged = privileged;
    // servePrivileged_ takes ownership of the daemon's end of the channel.
    if (privileged) servePrivileged_(channel[0], pid);
    channel[0] = -1;
    Log::writef(kLaunchdLog, "%s: started %s as pid %d", definition.label.c_str(), programPath.c_str(), pid);
}

void Launchd::loop() {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
        auto now = std::chrono::steady_clock::now();
        // Rescans at most once per interval, even when loop wakes more often.
        if (now - lastScan_ >= kScanInterval) rescanLocked();
        reapLocked();

        // polls[0] is the wake pipe. owners runs parallel to polls, giving the job label for each
        // poll entry.
        std::vector<pollfd> polls = {{wake_[0], POLLIN, 0}};
        std::vector<std::string> owners = {""};
        auto next = lastScan_ + kScanInterval;
        bool untracked = false;
        for (auto& [label, job] : jobs_) {
            // A running job's listeners are not polled, since its process accepts connections
            // itself; only its exit is watched.
            if (job.pid > 0) {
                if (job.pidfd >= 0) {
                    polls.push_back({job.pidfd, POLLIN, 0});
                    owners.push_back(label);
                } else {
                    untracked = true;
                }
                continue;
            }
            // A job started less than kMinimumSpacing ago is not polled, and the poll deadline is
            // moved to when it may start again.
            auto allowed = job.lastStart + kMinimumSpacing;
            if (job.runs > 0 && allowed > now) {
                next = std::min(next, allowed);
                continue;
            }
            for (int fd : job.listeners) {
                polls.push_back({fd, POLLIN, 0});
                owners.push_back(label);
            }
        }
        // Wakes every 50 ms while processes are being stopped or an exit cannot be watched through
        // a pidfd.
        if (!stopping_.empty() || untracked) next = std::min(next, now + std::chrono::milliseconds(50));
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        lock.unlock();
        // The added millisecond keeps the truncated wait from waking just before the deadline; the
        // lock is released so other calls proceed during poll.
        int n = ::poll(polls.data(), polls.size(), static_cast<int>(std::max<long long>(wait, 0) + 1));
        lock.lock();
        // A timeout or interruption goes back to the top, where rescan and reap run.
        if (n <= 0) continue;
        if (polls[0].revents) {
            char buffer[64];
            while (::read(wake_[0], buffer, sizeof buffer) > 0) {
            }
        }
        // Reaps first so a job whose pidfd fired no longer counts as running.
        reapLocked();
        for (std::size_t i = 1; i < polls.size() && !stopped_; ++i) {
            if (!(polls[i].revents & POLLIN)) continue;
            auto it = jobs_.find(owners[i]);
            // The job may have been unloaded, or started by kickstart, while the lock was
            // released.
            if (it == jobs_.end() || it->second.pid > 0) continue;
            Job& job = it->second;
            bool stillOurs = false;
            // During the unlocked poll the job may have been reloaded and the descriptor number
            // reused; a start happens only if the ready descriptor is still one of this job's
            // listeners.
            for (int fd : job.listeners) stillOurs = stillOurs || fd == polls[i].fd;
            if (stillOurs) spawnLocked(job);
        }
    }
}

std::vector<Launchd::JobInfo> Launchd::list() {
    std::lock_guard lock(mutex_);
    // Rescans and reaps first so the listing matches the disk and recent exits; wake makes loop
    // recompute its poll set.
    rescanLocked();
    reapLocked();
    std::vector<JobInfo> out;
    for (const auto& [label, job] : jobs_) {
        JobInfo info;
        info.label = label;
        info.state = job.pid > 0 ? "running" : "waiting";
        info.pid = job.pid > 0 ? job.pid : 0;
        info.runs = job.runs;
        info.lastExit = job.lastExit;
        info.program = job.definition.program.string();
        info.services = job.definition.services;
        info.source = job.source.string();
        info.registered = job.registered;
        info.sourceOwner = owners_.describe(job.source);
        info.programOwner = owners_.describe(job.definition.program);
        out.push_back(std::move(info));
    }
    wake();
    return out;
}

platform::DaemonServiceStatus Launchd::status(const std::string& macPlistPath) {
    auto host = hostPathOf(macPlistPath);
    // The property list is checked without the lock: a missing or unparsable file is NotFound,
    // whatever the registrations say.
    if (host.empty() || !LaunchdJobSpec::fromFile(host, root_, nullptr)) return platform::DaemonServiceStatus::NotFound;
    std::lock_guard lock(mutex_);
    // Keys are lexically normalised Mac paths, the same form registerDaemon stores.
    const std::string key = std::filesystem::path(macPlistPath).lexically_normal().string();
    if (!registered_.count(key)) return platform::DaemonServiceStatus::NotRegistered;
    return awaitingApproval_.count(key) ? platform::DaemonServiceStatus::RequiresApproval
                                        : platform::DaemonServiceStatus::Enabled;
}

void Launchd::saveRegistrationsLocked() {
    auto file = registrationsFile(root_);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << nlohmann::json{{"plists", registered_}, {"awaitingApproval", awaitingApproval_}}.dump(2) << "\n";
        if (!out) {
            Log::writef(kLaunchdLog, "cannot write %s", temp.c_str());
            return;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) Log::writef(kLaunchdLog, "cannot write %s: %s", file.c_str(), ec.message().c_str());
}

bool Launchd::registerDaemon(const std::string& macPlistPath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::string key = std::filesystem::path(macPlistPath).lexically_normal().string();
    auto host = hostPathOf(key);
    if (host.empty()) return fail("Helper 属性列表路径无效：" + macPlistPath);
    if (LaunchdJobSpec::enclosingBundle(host).empty()) return fail("属性列表不在应用包的 Contents/Library/LaunchDaemons 中");
    auto stamp = stampOf(host);
    if (!stamp) return fail("找不到属性列表：" + macPlistPath);
    std::lock_guard lock(mutex_);
    // Registering again succeeds without change when the registration waits for approval or its
    // job is loaded. A registration whose load failed falls through and is tried again.
    if (registered_.count(key)) {
        if (awaitingApproval_.count(key)) return true;
        for (const auto& [label, job] : jobs_) {
            if (job.source == host) return true;
        }
    }
    // With approval required, the property list is only parsed for validity; loading waits for
    // approve.
    if (approvalRequired_) {
        if (!LaunchdJobSpec::fromFile(host, root_, error)) return false;
        registered_.insert(key);
        awaitingApproval_.insert(key);
        saveRegistrationsLocked();
        Log::writef(kLaunchdLog, "registered %s; it waits for the user's approval", key.c_str());
        return true;
    }
    std::string why;
    // Clears refusals and bootouts so the load is attempted now and later rescans do not skip it.
    failed_.erase(host);
    bootedOut_.erase(host);
    if (!loadLocked(host, true, *stamp, &why)) return fail("无法注册守护进程：" + why);
    // The registration is stored only after a successful load.
    registered_.insert(key);
    saveRegistrationsLocked();
    Log::writef(kLaunchdLog, "registered %s", key.c_str());
    return true;
}

bool Launchd::unregisterDaemon(const std::string& macPlistPath, std::string* error) {
    const std::string key = std::filesystem::path(macPlistPath).lexically_normal().string();
    std::lock_guard lock(mutex_);
    // Erasing returns the number removed, so 0 means the path was never registered.
    if (!registered_.erase(key)) {
        if (error) *error = "服务未注册";
        return false;
    }
    awaitingApproval_.erase(key);
    saveRegistrationsLocked();
    auto host = hostPathOf(key);
    std::vector<std::string> labels;
    for (const auto& [label, job] : jobs_) {
        // Only jobs loaded from this registration are unloaded.
        if (job.registered && job.source == host) labels.push_back(label);
    }
    for (const auto& label : labels) unloadLocked(label);
    failed_.erase(host);
    Log::writef(kLaunchdLog, "unregistered %s", key.c_str());
    return true;
}

void Launchd::setApprovalRequired(bool required) {
    std::lock_guard lock(mutex_);
    // Affects only later registrations; those already waiting stay waiting.
    approvalRequired_ = required;
    Log::writef(kLaunchdLog, "new registrations %s", required ? "wait for the user's approval" : "are approved at once");
}

bool Launchd::approvalRequired() {
    std::lock_guard lock(mutex_);
    return approvalRequired_;
}

bool Launchd::approve(const std::string& label, std::string* error) {
    std::lock_guard lock(mutex_);
    for (const auto& mac : awaitingApproval_) {
        auto host = hostPathOf(mac);
        // Each waiting property list is parsed again to find the one with this label; the first
        // match is used.
        auto job = host.empty() ? std::nullopt : LaunchdJobSpec::fromFile(host, root_, nullptr);
        auto stamp = stampOf(host);
        if (!job || job->label != label || !stamp) continue;
        // The loop returns right after this erase, so the iterator is never advanced past the
        // erased element.
        awaitingApproval_.erase(mac);
        saveRegistrationsLocked();
        Log::writef(kLaunchdLog, "the user approved %s", label.c_str());
        failed_.erase(host);
        std::string why;
        if (!loadLocked(host, true, *stamp, &why)) {
            // The approval stands even if loading fails. The stamp in failed_ keeps rescan from
            // retrying until the file changes.
            failed_[host] = *stamp;
            if (error) *error = "approved, but not loaded: " + why;
            return false;
        }
        return true;
    }
    if (error) *error = "no registration of " + label + " awaits approval";
    return false;
}

bool Launchd::bootstrap(const std::string& plistPath, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::filesystem::path host = std::filesystem::path(plistPath).lexically_normal();
    auto rel = host.lexically_relative(root_);
    // Accepts a host path inside the root or a Mac path. Example: "/Library/LaunchDaemons/x.plist"
    // is outside the root and is mapped through hostPathOf.
    if (rel.empty() || *rel.begin() == "..") host = hostPathOf(plistPath);
    if (host.empty()) return fail(plistPath + ": not a path on this Mac");
    // Only files directly in the root's Library/LaunchDaemons are accepted.
    if (host.parent_path() != root_ / "Library" / "LaunchDaemons") {
        return fail(plistPath + ": the system domain loads property lists from /Library/LaunchDaemons");
    }
    auto stamp = stampOf(host);
    if (!stamp) return fail(plistPath + ": No such file or directory");
    std::lock_guard lock(mutex_);
    for (auto& [label, job] : jobs_) {
        if (job.source != host) continue;
        // A property list placed after boot loads on a Mac by its bootstrap
        // alone; the folder scan that found it first stands for nothing there.
        if (job.bootstrapped || job.registered || !(job.stamp == *stamp)) return fail(label + ": service already loaded");
        job.bootstrapped = true;
        return true;
    }
    // An explicit bootstrap undoes an earlier bootout.
    bootedOut_.erase(host);
    failed_.erase(host);
    std::string why;
    if (!loadLocked(host, false, *stamp, &why)) {
        failed_[host] = *stamp;
        return fail(why);
    }
    // Marks the job just loaded from this file as bootstrapped.
    for (auto& [label, job] : jobs_) job.bootstrapped = job.bootstrapped || job.source == host;
    return true;
}

bool Launchd::bootout(const std::string& label, std::string* error) {
    std::unique_lock lock(mutex_);
    auto it = jobs_.find(label);
    if (it == jobs_.end()) {
        if (error) *error = "No such process";
        return false;
    }
    const pid_t pid = it->second.pid;
    // Recorded before unloading, so the next rescan does not load it again.
    bootedOut_.insert(it->second.source);
    unloadLocked(label);
    // As launchctl does, the answer waits until the job's process is gone
    // (SIGKILL follows the grace), so whatever comes next never meets the
    // old instance still running.
    auto stopping = [&] {
        reapLocked();
        return std::any_of(stopping_.begin(), stopping_.end(), [&](const Stopping& s) { return s.pid == pid; });
    };
    // A pid of 0 or -1 means no process was running, so the call returns at once. Otherwise it
    // waits in steps of up to 50 ms with the lock released; reapLocked inside the check sends
    // SIGKILL once the grace has passed.
    while (pid > 0 && stopping()) {
        lock.unlock();
        int pidfd = pidfdOpen(pid);
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, 50);
            ::close(pidfd);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        lock.lock();
    }
    return true;
}

bool Launchd::kickstart(const std::string& label, bool kill, std::string* error) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(label);
    if (it == jobs_.end()) {
        if (error) *error = "No such process";
        return false;
    }
    Job& job = it->second;
    // A running job is left alone unless kill is asked for. With kill, the old process is
    // SIGTERMed into stopping_ and a new one starts at once.
    if (job.pid > 0 && !kill) return true;
    stopProcessLocked(label, job);
    spawnLocked(job);
    wake();
    return true;
}

void Launchd::addRootProcess(pid_t pid) {
    std::lock_guard lock(mutex_);
    rootProcesses_.insert(pid);
}

void Launchd::removeRootProcess(pid_t pid) {
    std::lock_guard lock(mutex_);
    if (auto it = rootProcesses_.find(pid); it != rootProcesses_.end()) rootProcesses_.erase(it);
}

// The pid counts when it is a running privileged job, a recorded root process, or one of their
// descendants.
bool Launchd::isJobOrDescendant(pid_t pid) {
    std::set<pid_t> running;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [label, job] : jobs_) {
            if (job.pid > 0 && job.privileged) running.insert(job.pid);
        }
        running.insert(rootProcesses_.begin(), rootProcesses_.end());
    }
    if (running.empty()) return false;
    // Follows parents for at most 64 steps and stops at pid 1. Example: job 500 forks 600, which
    // forks 700; asking about 700 visits 700, then 600, then 500 and returns true.
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        if (running.count(pid)) return true;
        auto parent = parentOf(pid);
        if (!parent) return false;
        pid = *parent;
    }
    return false;
}

}  // namespace kelvara::sim
