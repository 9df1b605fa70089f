#pragma once
// Accepts connections to a named service on a thread of its own and lets
// the delegate admit or refuse each one. The peer's pid comes from the
// socket's credentials, its identity from the code-signing service; each
// admission asks on a thread of its own, so one slow answer holds up no
// other client. Every later message must come from the admitted process.
// Anyone may knock as often as it likes: refusals are logged a few a peer,
// the rest counted.
#include <atomic>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/Executor.h"
#include "base/RateLimitedLog.h"

#include "platform/CodeSigning.h"
#include "platform/xpc/XPCConnection.h"
#include "platform/xpc/XPCListenerDelegate.h"

namespace kelvara::platform {

class XPCListener {
public:
    // Connections whose identity is still being asked for; more are refused.
    static constexpr std::size_t kMaxAwaitingAdmission = 16;
    // Admitted connections open at once; more are refused.
    static constexpr std::size_t kMaxConnections = 64;

    // Listens on the service's socket under the simulation root. Null, with
    // the reason in *error, when the name is invalid, the service already
    // has a live listener, or the socket cannot be made. Time-outs of the
    // accepted connections run on timers, which must outlive the listener.
    static std::unique_ptr<XPCListener> forService(const std::string& serviceName, CodeSigning& codeSigning,
                                                   Executor& timers, std::string* error = nullptr);
    // Takes over a listening socket handed down by the process's launcher.
    static std::unique_ptr<XPCListener> fromDescriptor(int fd, CodeSigning& codeSigning, Executor& timers,
                                                       std::string* error = nullptr);

    // The socket a service name maps to; empty for an invalid name.
    static std::filesystem::path socketPath(const std::string& serviceName);

    ~XPCListener();
    XPCListener(const XPCListener&) = delete;
    XPCListener& operator=(const XPCListener&) = delete;

    // Set before resume(); the delegate must outlive the listener. Without
    // one every connection is refused.
    void setDelegate(XPCListenerDelegate* delegate) { delegate_ = delegate; }
    void resume();
    // Stops accepting, waits for the admissions under way and closes every
    // connection it accepted.
    void invalidate();

private:
    struct Accepted {
        std::mutex mutex;
        std::map<XPCConnection*, std::shared_ptr<XPCConnection>> connections;
    };

    struct Admission {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    XPCListener(int fd, CodeSigning& codeSigning, Executor& timers, std::filesystem::path ownedPath);
    void acceptLoop();
    void startAdmission(int fd);
    void admit(int fd, std::int32_t pid, std::uint32_t uid, std::uint32_t gid);
    void refuse(int fd, std::int32_t pid, const char* why);

    const int fd_;
    CodeSigning& codeSigning_;
    Executor& timers_;
    RateLimitedLog refusals_;
    const std::filesystem::path ownedPath_;
    int wake_[2] = {-1, -1};
    XPCListenerDelegate* delegate_ = nullptr;
    std::shared_ptr<Accepted> accepted_ = std::make_shared<Accepted>();
    std::mutex mutex_;
    bool resumed_ = false;
    bool invalidated_ = false;
    std::thread thread_;
    // Touched by the accept thread only, and by invalidate() once it ended.
    std::list<Admission> admissions_;
};

}  // namespace kelvara::platform
