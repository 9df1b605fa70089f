/*
 * Runs a request-reply client over a Unix stream socket to the daemon. One reading thread per
 * connection routes each incoming message: one with an event name goes to the event handler, one
 * with an unsigned id completes the matching pending request, and anything else ends the loop. A
 * request takes a fresh id under the state mutex, registers a Pending slot, writes under a
 * separate write lock and waits on a condition variable until the reader fills the slot, the link
 * shuts or the timeout passes. The object and the reader share the State, so the socket closes
 * when both have let go.
 */
#include "platform/sim/RemoteConnection.h"

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/Format.h"
#include "platform/sim/RemoteProtocol.h"
#include "platform/sim/RemoteWire.h"

namespace kelvara::platform::sim {

using nlohmann::json;

std::shared_ptr<RemoteConnection> RemoteConnection::connect(const std::filesystem::path& socketPath,
                                                            std::string* error) {
    // Both connect failures go through this, setting the caller's error text when asked and
    // returning null.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    const std::string path = socketPath.string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, so a path of exactly its size is refused too.
    if (path.size() >= sizeof address.sun_path) return fail("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // SOCK_CLOEXEC keeps the socket out of programs this process execs.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(format("cannot create a socket: %s", std::strerror(errno)));
    int rc;
    // Retried only when a signal interrupts the call.
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        int err = errno;
        ::close(fd);
        // A missing socket file or no listener both mean no daemon, so the message says so instead
        // of quoting errno.
        if (err == ENOENT || err == ECONNREFUSED) {
            return fail("kelvara-simd is not running (nothing serves " + path + ")");
        }
        return fail(format("cannot connect to %s: %s", path.c_str(), std::strerror(err)));
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<RemoteConnection>(new RemoteConnection(fd, false));
}

std::shared_ptr<RemoteConnection> RemoteConnection::adopt(int fd, bool privileged) {
    return std::shared_ptr<RemoteConnection>(new RemoteConnection(fd, privileged));
}

std::optional<int> RemoteConnection::claimInheritedPrivilegedFd() {
    // The variable is read and cleared under this lock, so a descriptor is handed to at most one
    // caller.
    static std::mutex claimMutex;
    std::lock_guard lock(claimMutex);
    const char* text = std::getenv(remote::kPrivilegedFdVariable);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long fd = std::strtol(text, &end, 10);
    // Accepts only a whole decimal number above the standard descriptors 0 to 2 and below 65536:
    // "7" passes, "7x" and "2" do not. The variable is cleared either way.
    bool wellFormed = errno == 0 && end && *end == '\0' && fd > 2 && fd < 65536;
    ::unsetenv(remote::kPrivilegedFdVariable);
    if (!wellFormed) return std::nullopt;
    struct stat st{};
    // The descriptor must be open and a socket; otherwise nothing is claimed.
    if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
}

std::shared_ptr<RemoteConnection> RemoteConnection::connectAsCaller(const std::filesystem::path& root,
                                                                   std::string* error) {
    // An inherited channel is used whenever one is present; only then is the root's socket
    // skipped.
    if (auto fd = claimInheritedPrivilegedFd()) return adopt(*fd, true);
    return connect(remote::socketPath(root), error);
}

struct RemoteConnection::State {
    // One slot per waiting request; done with no reply means the link failed.
    struct Pending {
        bool done = false;
        std::optional<json> reply;
    };

    explicit State(int f) : fd(f) {}
    // Runs only when the last owner, object or reader thread, releases the state.
    ~State() { ::close(fd); }

    // Only the first call shuts the socket and fails the waiters; later calls return at once.
    void shut() {
        {
            std::lock_guard lock(mutex);
            if (!open) return;
            open = false;
        }
        ::shutdown(fd, SHUT_RDWR);
        failAll();
    }

    void failAll() {
        std::lock_guard lock(mutex);
        // Waiters wake to done with an empty reply and report the lost link.
        for (auto& [id, p] : pending) p->done = true;
        pending.clear();
        replied.notify_all();
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable replied;
    std::map<std::uint64_t, std::shared_ptr<Pending>> pending;
    std::uint64_t nextId = 1;
    bool open = true;
    std::mutex writeMutex;
    EventHandler onEvent;
};

RemoteConnection::RemoteConnection(int fd, bool privileged)
    : state_(std::make_shared<State>(fd)), privileged_(privileged) {
    // The thread holds its own copy of the state pointer, so the state outlives this object while
    // the thread runs.
    reader_ = std::thread([state = state_] { readLoop(state); });
}

RemoteConnection::~RemoteConnection() {
    // Shutting the socket ends the reader's blocking read, so the join below can finish.
    state_->shut();
    if (reader_.joinable()) {
        // The last owner may let go from inside an event callback; the
        // thread keeps the state alive until it ends.
        if (reader_.get_id() == std::this_thread::get_id()) {
            reader_.detach();
        } else {
            reader_.join();
        }
    }
}

void RemoteConnection::close() { state_->shut(); }

bool RemoteConnection::isOpen() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

void RemoteConnection::setEventHandler(EventHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->onEvent = std::move(handler);
}

void RemoteConnection::readLoop(const std::shared_ptr<State>& state) {
    for (;;) {
        json message;
        // Anything but a whole message ends the loop.
        if (RemoteWire::read(state->fd, message) != RemoteWire::ReadResult::Message) break;
        if (auto ev = message.find("event"); ev != message.end() && ev->is_string()) {
            // Copied under the lock and run outside it, so the handler can call setEventHandler
            // without deadlocking.
            EventHandler handler;
            {
                std::lock_guard lock(state->mutex);
                handler = state->onEvent;
            }
            if (handler) handler(ev->get<std::string>(), message);
            continue;
        }
        auto id = message.find("id");
        // A message with neither an event name nor an unsigned id closes the link.
        if (id == message.end() || !id->is_number_unsigned()) break;
        std::lock_guard lock(state->mutex);
        auto it = state->pending.find(id->get<std::uint64_t>());
        if (it == state->pending.end()) continue;  // its caller gave up waiting
        it->second->reply = std::move(message);
        it->second->done = true;
        // Erased here so a later reply with the same id is ignored.
        state->pending.erase(it);
        state->replied.notify_all();
    }
    // Fails every request still waiting once reading stops.
    state->shut();
}

std::optional<json> RemoteConnection::request(const std::string& op, json args, Duration timeout,
                                              std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<json> {
        if (error) *error = why;
        return std::nullopt;
    };
    // A non-object argument becomes an empty object so id and op can be added.
    if (!args.is_object()) args = json::object();
    State& st = *state_;
    auto pending = std::make_shared<State::Pending>();
    std::uint64_t id;
    {
        std::lock_guard lock(st.mutex);
        if (!st.open) return fail("the connection to kelvara-simd is closed");
        // Ids start at 1 and only grow, so none repeats on a connection.
        id = st.nextId++;
        // Registered before sending, so a reply that comes back at once finds its slot.
        st.pending[id] = pending;
    }
    args["id"] = id;
    args["op"] = op;
    bool sent;
    {
        // Keeps whole messages from interleaving without holding the state mutex through a
        // blocking send.
        std::lock_guard lock(st.writeMutex);
        sent = RemoteWire::write(st.fd, args);
    }
    std::unique_lock lock(st.mutex);
    if (!sent) {
        st.pending.erase(id);
        return fail("cannot send to kelvara-simd");
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
    // The predicate is read under the lock, so a reply or a failure that landed before the wait is
    // not missed.
    if (!st.replied.wait_until(lock, deadline, [&] { return pending->done; })) {
        // With the slot gone, a reply arriving later is dropped by the reader.
        st.pending.erase(id);
        return fail(format("no reply from kelvara-simd within %.0f s", timeout.count()));
    }
    // This is what failAll leaves behind.
    if (!pending->reply) return fail("the connection to kelvara-simd was lost");
    json reply = std::move(*pending->reply);
    // A reply without ok counts as refused.
    if (!reply.value("ok", false)) {
        auto why = reply.find("error");
        return fail(why != reply.end() && why->is_string() ? why->get<std::string>() : "request refused");
    }
    return reply;
}

}  // namespace kelvara::platform::sim
