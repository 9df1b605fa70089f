#pragma once
// A second launch of the application on the same Mac starts no second
// application: as the Mac's launch services do, it hands a reopen to the one
// already running and ends. Whoever holds the lock in the folder runs and
// listens beside it; the lock goes with the process, however it ends.
#include <QObject>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

class QSocketNotifier;

namespace kelvara::app {

class LaunchHandOff final : public QObject {
public:
    enum class Role {
        running,     // this process is the application; reopens arrive here
        handedOver,  // another one runs and took the reopen: end now
        failed,      // another one runs but took nothing (see error())
    };
    // Bounds of a second launch: the running one may still be starting.
    static constexpr double kConnectBound = 10;
    static constexpr double kAnswerBound = 30;
    // A later launch sends its line at once. The running one reads it as it
    // comes, without waiting on the main thread; a connection that sends
    // anything else, or nothing within the bound, is closed. At most
    // kMaxPending wait at once, the oldest closed for a newcomer, so idle
    // connections hold neither the main thread nor the descriptors.
    static constexpr int kLineBoundMs = 1000;
    static constexpr std::size_t kMaxPending = 16;

    // Decides before anything else starts; needs no event loop. The folder
    // is created when missing.
    explicit LaunchHandOff(const std::filesystem::path& folder);
    ~LaunchHandOff() override;
    LaunchHandOff(const LaunchHandOff&) = delete;
    LaunchHandOff& operator=(const LaunchHandOff&) = delete;

    Role role() const { return role_; }
    const std::string& error() const { return error_; }

    // Called on the main loop for each reopen a later launch hands over.
    std::function<void()> onReopen;

private:
    // An accepted connection whose line is not whole yet.
    struct Pending {
        std::uint64_t id;
        int fd;
        QSocketNotifier* notifier;
        std::string line;
    };

    void listen(const std::filesystem::path& socketPath);
    bool handOver(const std::filesystem::path& socketPath);
    void acceptWaiting();
    void readLine(std::uint64_t id);
    // Closes the connection, answering it first when it asked for a reopen.
    void finish(std::uint64_t id, bool reopen);

    Role role_ = Role::failed;
    std::string error_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::deque<Pending> pending_;
    std::uint64_t nextId_ = 0;
};

}  // namespace kelvara::app
