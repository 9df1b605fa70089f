// The single-instance socket's reader: up to four later "launches" connect
// at once and send their bytes in small pieces, interleaved, while the
// running application's loop reads them. The first byte says how many
// connections share the rest of the input and how large each piece is.
// Every connection is closed by the reader, and exactly those that began
// with the reopen line were taken as reopens.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzRoot.h"
#include "app/entry/LaunchHandOff.h"
#include "platform/xpc/XPCSocket.h"
#include "shared/HelperIdentity.h"

namespace {

using namespace kelvara;

constexpr std::string_view kReopen = "reopen\n";

struct Running {
    int argc = 1;
    char name[16] = "fuzz_reopen";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    std::filesystem::path folder = fuzz::fuzzRoot() / "reopen";
    app::LaunchHandOff handOff{folder};
    int reopens = 0;

    Running() {
        if (handOff.role() != app::LaunchHandOff::Role::running || !handOff.error().empty()) std::abort();
        handOff.onReopen = [this] { ++reopens; };
    }

    int connectOne() const {
        const int fd = platform::xpcsocket::connectTo(folder / (std::string(shared::kAppIdentifier) + ".reopen"));
        if (fd < 0 || ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) std::abort();
        return fd;
    }

    void turn() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

struct Peer {
    int fd;
    std::string_view bytes;
    std::size_t sent = 0;
    bool closed = false;
};

// True once the reader closed the connection; what it answered is drained.
bool closedByReader(int fd) {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) continue;
        if (n == 0) return true;
        return errno == ECONNRESET || errno == EPIPE;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Running running;
    if (size == 0) return 0;
    const std::size_t connections = 1 + data[0] % 4;
    const std::size_t piece = 1 + (data[0] / 4) % 8;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<Peer> peers;
    int expected = 0;
    for (std::size_t i = 0; i < connections; ++i) {
        const std::size_t from = rest.size() * i / connections;
        const std::size_t to = rest.size() * (i + 1) / connections;
        peers.push_back(Peer{running.connectOne(), rest.substr(from, to - from)});
        if (peers.back().bytes.starts_with(kReopen)) ++expected;
    }
    const int before = running.reopens;

    // Round robin, a piece each, the reader's loop turning between them.
    for (bool more = true; more;) {
        more = false;
        for (auto& p : peers) {
            if (p.sent >= p.bytes.size()) continue;
            const std::size_t n = std::min(piece, p.bytes.size() - p.sent);
            const ssize_t done = ::send(p.fd, p.bytes.data() + p.sent, n, MSG_NOSIGNAL);
            // The reader may already have closed a connection that strayed.
            p.sent = done > 0 ? p.sent + static_cast<std::size_t>(done) : p.bytes.size();
            more = more || p.sent < p.bytes.size();
        }
        running.turn();
    }
    for (auto& p : peers) ::shutdown(p.fd, SHUT_WR);

    // Each is closed at the latest after the reader's line bound.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(app::LaunchHandOff::kLineBoundMs * 5);
    for (std::size_t open = peers.size(); open > 0;) {
        if (std::chrono::steady_clock::now() > deadline) std::abort();
        running.turn();
        std::vector<pollfd> waiting;
        for (auto& p : peers) {
            if (!p.closed) waiting.push_back(pollfd{p.fd, POLLIN, 0});
        }
        ::poll(waiting.data(), waiting.size(), 5);
        for (auto& p : peers) {
            if (!p.closed && closedByReader(p.fd)) {
                p.closed = true;
                --open;
            }
        }
    }
    for (auto& p : peers) ::close(p.fd);
    running.turn();
    if (running.reopens - before != expected) std::abort();
    return 0;
}
