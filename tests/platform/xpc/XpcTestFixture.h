/*
 * Gives each XPC test a fresh simulation root, a listener on kService whose identity lookups go
 * through FakeCodeSigning, and a Delegate that admits peers identified as the application and
 * serves echo and park. Listener-side code, client handlers and the test thread meet through
 * Events, a counter map that tests wait on. Time-outs are driven by a ManualExecutor, so they fire
 * only when a test advances it. TearDown releases stalled lookups before destroying the listener,
 * then restores the previous root and removes the directory.
 */
#pragma once
// A listener in this process with a fake code-signing service and a
// delegate that serves "echo" and "park", clients of it, and raw sockets for
// bytes no well-behaved connection would send.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
#include "platform/xpc/XPCConnection.h"
#include "platform/xpc/XPCFrame.h"
#include "platform/xpc/XPCListener.h"
#include "platform/xpc/XPCRemoteProxy.h"

namespace kelvara::platform::xpctest {

using nlohmann::json;

constexpr const char* kService = "com.kelvara.test.Helper";

// Named events from any thread; tests wait for counts with a generous bound.
class Events {
public:
    void record(const std::string& name) {
        std::lock_guard lock(mutex_);
        ++counts_[name];
        cv_.notify_all();
    }
    // operator[] inserts a zero entry for an unseen name, so asking never fails.
    int count(const std::string& name) {
        std::lock_guard lock(mutex_);
        return counts_[name];
    }
    // n is a running total since the fixture began, not new arrivals, so waitFor("parked", 2)
    // means the second park overall; it returns false after 20 seconds.
    bool waitFor(const std::string& name, int n = 1) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return counts_[name] >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::string, int> counts_;
};

// Knows every process as the application. After stall(n) the next n
// lookups wait for release(), as a code-signing service that does not
// answer would.
class FakeCodeSigning final : public CodeSigning {
public:
    explicit FakeCodeSigning(Events& events) : events_(events) {}
    // Releasing here wakes any lookup still blocked, so it does not wait on a destroyed condition
    // variable.
    ~FakeCodeSigning() override { release(); }

    std::atomic<bool> knowsEveryone{true};
    std::optional<CodeIdentity> identityOfProcess(std::int32_t pid) override {
        {
            std::unique_lock lock(mutex_);
            if (toStall_ > 0) {
                --toStall_;
                events_.record("lookup.stalled");
                // Every stalled lookup waits on the same open_ flag, so one release() wakes them
                // all; the identity check below runs only after the wait.
                released_.wait(lock, [&] { return open_; });
            }
        }
        // A non-positive pid never gets an identity, whatever knowsEveryone says.
        if (!knowsEveryone || pid <= 0) return std::nullopt;
        return CodeIdentity{"com.kelvara.Kelvara", "TEAM123456", true, {}};
    }
    void stall(int lookups) {
        std::lock_guard lock(mutex_);
        // Replaces any earlier count rather than adding to it.
        toStall_ = lookups;
        open_ = false;
    }
    void release() {
        std::lock_guard lock(mutex_);
        toStall_ = 0;
        open_ = true;
        released_.notify_all();
    }

private:
    Events& events_;
    std::mutex mutex_;
    std::condition_variable released_;
    int toStall_ = 0;
    bool open_ = true;
};

class Delegate final : public XPCListenerDelegate {
public:
    explicit Delegate(Events& events) : events_(events) {}
    std::atomic<bool> accept{true};
    std::mutex mutex;
    std::vector<XPCPeer> peers;
    std::vector<XPCReplySender> parked;

    bool shouldAcceptNewConnection(XPCListener&, const std::shared_ptr<XPCConnection>& connection) override {
        auto peer = connection->peer();
        {
            std::lock_guard lock(mutex);
            // Peers are recorded before the decision, so refused peers appear in peers too.
            if (peer) peers.push_back(*peer);
        }
        if (!accept || !peer || !peer->identity || peer->identity->identifier != "com.kelvara.Kelvara") return false;
        // The handler returns false for any method other than echo and park; the malformed-message
        // test expects such a request to close its connection.
        connection->setExportedObject([this](const std::string& method, const json& args, XPCReplySender reply) {
            events_.record("request");
            if (method == "echo") {
                reply(args);
                return true;
            }
            if (method == "park") {
                std::lock_guard lock(mutex);
                // Keeping the reply sender lets a test answer later, out of order, or after the
                // listener is gone.
                parked.push_back(std::move(reply));
                events_.record("parked");
                return true;
            }
            return false;
        });
        return true;
    }

    XPCReplySender takeParked(std::size_t i) {
        std::lock_guard lock(mutex);
        // Returns a copy, so the parked entry stays and can be taken again.
        return parked.at(i);
    }

private:
    Events& events_;
};

// One caller's view: every completion, counted.
struct Call {
    Call(Events& e, std::string n) : events(e), name(std::move(n)) {}
    Events& events;
    std::string name;
    std::mutex mutex;
    std::vector<XPCResult> results;

    XPCReplyHandler handler() {
        // Each completion is appended before its name is recorded, so a successful waitFor(name)
        // guarantees the result is already in results; the handler captures this, so the Call must
        // outlive every completion.
        return [this](const XPCResult& r) {
            {
                std::lock_guard lock(mutex);
                results.push_back(r);
            }
            events.record(name);
        };
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return results.size();
    }
    XPCResult at(std::size_t i) {
        std::lock_guard lock(mutex);
        return results.at(i);
    }
};

class XpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = SimulationRoot::current();
        // mkdtemp replaces the X's in place, and socket paths then resolve under this root.
        char pattern[] = "/tmp/kelvara-xpc-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        SimulationRoot::setCurrent(root_);
    }
    void TearDown() override {
        // Stalled lookups are released first so any of them blocked inside the listener can finish
        // before listener.reset() destroys it.
        signing.release();
        listener.reset();
        SimulationRoot::setCurrent(previousRoot_);
        std::filesystem::remove_all(root_);
    }

    void listen() {
        listener = XPCListener::forService(kService, signing, timers);
        ASSERT_TRUE(listener);
        listener->setDelegate(&delegate);
        listener->resume();
    }

    // The handlers hold the events: a client kept alive by its own queue
    // hears the listener go at tear-down, after this fixture may be gone.
    std::shared_ptr<XPCConnection> client(const std::string& tag = "client") {
        auto c = XPCConnection::forService(kService, timers);
        c->setInvalidationHandler([events = eventsHeld_, tag] { events->record(tag + ".invalidated"); });
        c->setInterruptionHandler([events = eventsHeld_, tag] { events->record(tag + ".interrupted"); });
        c->resume();
        return c;
    }

    XPCRemoteProxy proxy(const std::shared_ptr<XPCConnection>& c, Duration timeout = Duration::zero()) {
        // Any call through this proxy that reports an error adds one to the shared error count.
        return c->remoteObjectProxyWithErrorHandler([this](const XPCError&) { events.record("error"); }, timeout);
    }

private:
    // Declared before events, and members are initialised in declaration order, so the reference
    // below binds to an existing object; signing and delegate take events and so must come after
    // it.
    std::shared_ptr<Events> eventsHeld_ = std::make_shared<Events>();

protected:
    Events& events = *eventsHeld_;
    FakeCodeSigning signing{events};
    Delegate delegate{events};
    ManualExecutor timers;
    std::unique_ptr<XPCListener> listener;

private:
    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
};

// A raw client that has been accepted (its greeting read), for sending bytes
// no well-behaved connection would.
inline int rawAcceptedClient() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    auto path = XPCListener::socketPath(kService);
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    char greeting[64];
    pollfd p{fd, POLLIN, 0};
    // A greeting read means the server admitted this client, so later bytes test framing rather
    // than admission.
    if (::poll(&p, 1, 20000) != 1 || ::recv(fd, greeting, sizeof greeting, 0) <= 0) return -1;
    return fd;
}

// Reads and discards any bytes until end-of-file; returns true on end-of-file or ECONNRESET, and
// false after 20 seconds of silence or on any other error.
inline bool closedByPeer(int fd) {
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1) return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        if (n < 0) return errno == ECONNRESET;
    }
}

}  // namespace kelvara::platform::xpctest
