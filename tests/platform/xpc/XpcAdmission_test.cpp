// Who may speak on an accepted connection, and what one slow or idle peer
// can cost the others, the log included.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <thread>

#include "base/Log.h"
#include "base/RateLimitedLog.h"
#include "platform/xpc/XPCSocket.h"
#include "platform/xpc/XpcTestFixture.h"

using namespace kelvara;
using namespace kelvara::platform;
using namespace kelvara::platform::xpctest;
using nlohmann::json;

namespace {

// Builds the listener's Unix-domain address from XPCListener::socketPath; only the path's bytes
// are copied, and the zero-initialised struct supplies the terminating NUL.
sockaddr_un serviceAddress() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    auto path = XPCListener::socketPath(kService);
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    return addr;
}

// Connects without reading the greeting, so the caller holds a connection that may still be
// awaiting admission; returns -1 if connect fails.
int rawConnect() {
    auto addr = serviceAddress();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    return fd;
}

// poll returns 1 only when this one descriptor has an event within timeoutMs, and a peer close
// counts as an event; a timeout of 0 checks without waiting.
bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// Admission shows as the first bytes the server writes, read within 20 seconds; a recv of 0 means
// the server closed instead, so that counts as not greeted.
bool greeted(int fd) {
    char buffer[64];
    return readable(fd, 20000) && ::recv(fd, buffer, sizeof buffer, 0) > 0;
}

// Only the id differs between the frames the tests build; the args list is always empty.
std::string echoFrame(std::uint64_t id) {
    return encodeXPCFrame(json{{"id", id}, {"method", "echo"}, {"args", json::array()}});
}

// The frame as printf(1) text: octal escapes for the length, the body as is.
std::string printfText(const std::string& frame) {
    std::string text;
    // The first four bytes are the length prefix, and each becomes a three-digit octal escape for
    // the shell's printf, so zero bytes survive; for example, byte 0x12 becomes \022.
    for (std::size_t i = 0; i < 4; ++i) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(frame[i]));
        text += octal;
    }
    return text + frame.substr(4);
}

class XpcAdmissionTest : public XpcTest {
protected:
    // The application's own connection still gets its answer.
    void expectTheApplicationServed() {
        auto c = client("application");
        Call call{events, "application.reply"};
        proxy(c).send("echo", json::array({"still here"}), call.handler());
        // Waits on the shared counters, so the application's reply must arrive even while a
        // stalled or refused peer is still around.
        ASSERT_TRUE(events.waitFor("application.reply"));
        ASSERT_TRUE(call.at(0).ok());
        EXPECT_EQ(*call.at(0).reply, json::array({"still here"}));
    }
    // Blocks until the forked child exits and returns its raw wait status.
    int reap(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }
};

}  // namespace

TEST_F(XpcAdmissionTest, ACallFromAnotherProcessOnTheAdmittedSocketIsRefusedAndNothingRuns) {
    listen();
    // This process makes the socket; a child connects it and becomes
    // another program, and this process keeps its copy of the connection.
    auto addr = serviceAddress();
    // The socket is made before fork so both processes share one connection; the child connects
    // it, so the server should record the child's pid as the peer.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // hold keeps the child's shell blocked in "read x" until the parent closes the write end;
    // connected carries one byte telling the parent that connect succeeded.
    int hold[2];
    int connected[2];
    ASSERT_EQ(::pipe(hold), 0);
    ASSERT_EQ(::pipe(connected), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // After signalling, the child execs /bin/sh, so the admitted pid runs another program
        // while the parent still holds the same connection.
        char done = 1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::write(connected[1], &done, 1) != 1) {
            ::_exit(1);
        }
        ::dup2(hold[0], 0);
        ::close(hold[1]);
        ::execl("/bin/sh", "sh", "-c", "read x", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(hold[0]);
    ::close(connected[1]);
    char done = 0;
    // The connection exists only after the child's byte arrives, so the greeting is awaited only
    // after that.
    ASSERT_TRUE(readable(connected[0], 20000));
    ASSERT_EQ(::read(connected[0], &done, 1), 1);
    ::close(connected[0]);
    ASSERT_TRUE(greeted(fd));
    {
        // peers is filled on the listener's side, so it is read under the delegate's mutex.
        std::lock_guard lock(delegate.mutex);
        ASSERT_EQ(delegate.peers.size(), 1u);
        EXPECT_EQ(delegate.peers[0].pid, child);
    }

    // This frame comes from a process other than the admitted pid; the connection must close and
    // the echo must not run.
    ASSERT_TRUE(xpcsocket::writeAll(fd, echoFrame(1)));
    EXPECT_TRUE(closedByPeer(fd));
    EXPECT_EQ(events.count("request"), 0);
    expectTheApplicationServed();

    ::close(fd);
    ::close(hold[1]);
    // Closing hold[1] just above gives the shell's read end-of-file, so the child exits and
    // waitpid returns.
    reap(child);
}

TEST_F(XpcAdmissionTest, AProcessThatRunsAnotherProgramAfterAdmissionIsRefused) {
    listen();
    const std::string first = echoFrame(1);
    // The script writes frame id 2 to descriptor 3, which the child has dup2'd onto the
    // connection, then blocks on stdin.
    const std::string script = "printf '" + printfText(echoFrame(2)) + "' >&3; read x";
    auto addr = serviceAddress();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    int hold[2];
    int served[2];
    ASSERT_EQ(::pipe(hold), 0);
    ASSERT_EQ(::pipe(served), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // Admitted as this program, one call answered, then another program
        // in the same process speaks on the same connection.
        char buffer[256];
        // The child is greeted, sends frame 1 and reads its reply before signalling, so exactly
        // one request has run before the exec.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !greeted(fd) ||
            ::send(fd, first.data(), first.size(), 0) != static_cast<ssize_t>(first.size()) ||
            !readable(fd, 20000) || ::recv(fd, buffer, sizeof buffer, 0) <= 0) {
            ::_exit(1);
        }
        char done = 1;
        if (::write(served[1], &done, 1) != 1) ::_exit(1);
        ::dup2(fd, 3);
        ::dup2(hold[0], 0);
        ::close(hold[1]);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(hold[0]);
    ::close(served[1]);
    char done = 0;
    ASSERT_TRUE(readable(served[0], 20000));
    ASSERT_EQ(::read(served[0], &done, 1), 1);

    // The shell speaks from the same pid as a new program; the connection must close, and the
    // request count must stay at the one from frame 1.
    EXPECT_TRUE(closedByPeer(fd));
    EXPECT_EQ(events.count("request"), 1);
    expectTheApplicationServed();

    ::close(fd);
    ::close(served[0]);
    ::close(hold[1]);
    reap(child);
}

TEST_F(XpcAdmissionTest, BytesSentBeforeTheGreetingAreRefused) {
    // Sent while the identity is asked for: by then the process may run
    // another program than the one that wrote them.
    listen();
    // Holds the first identity lookup, so the frame is written while admission is still pending.
    signing.stall(1);
    int fd = rawConnect();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(events.waitFor("lookup.stalled"));
    ASSERT_TRUE(xpcsocket::writeAll(fd, echoFrame(1)));
    // Once the lookup finishes, the bytes already waiting must close the connection rather than be
    // served.
    signing.release();
    EXPECT_TRUE(closedByPeer(fd));
    EXPECT_EQ(events.count("request"), 0);
    ::close(fd);
}

TEST_F(XpcAdmissionTest, AStalledIdentityLookupHoldsUpNoOtherClient) {
    listen();
    // Only the stranger's lookup stalls; the application's lookup is the second one and runs
    // freely, which shows that lookups do not queue behind each other.
    signing.stall(1);
    int stranger = rawConnect();
    ASSERT_GE(stranger, 0);
    ASSERT_TRUE(events.waitFor("lookup.stalled"));
    expectTheApplicationServed();
    EXPECT_FALSE(readable(stranger, 0));  // still waiting for its answer
    signing.release();
    ::close(stranger);
}

TEST_F(XpcAdmissionTest, ConnectionsAwaitingAdmissionAreBounded) {
    listen();
    const int bound = static_cast<int>(XPCListener::kMaxAwaitingAdmission);
    // Stalls exactly kMaxAwaitingAdmission lookups, so every admission slot is taken.
    signing.stall(bound);
    std::vector<int> waiting;
    for (int i = 0; i < bound; ++i) waiting.push_back(rawConnect());
    ASSERT_TRUE(events.waitFor("lookup.stalled", bound));
    // One past the bound must be closed without a lookup, which the stalled count staying at bound
    // confirms.
    int extra = rawConnect();
    EXPECT_TRUE(closedByPeer(extra));
    EXPECT_EQ(events.count("lookup.stalled"), bound);
    signing.release();
    for (int fd : waiting) EXPECT_TRUE(greeted(fd));
    expectTheApplicationServed();
    for (int fd : waiting) ::close(fd);
    ::close(extra);
}

TEST_F(XpcAdmissionTest, AFrameLeftUnfinishedClosesTheConnectionAfterItsTimeOut) {
    listen();
    const std::string frame = echoFrame(1);
    int finishing = rawAcceptedClient();
    int stalling = rawAcceptedClient();
    ASSERT_GE(finishing, 0);
    ASSERT_GE(stalling, 0);
    // Six bytes are the 4-byte length plus two body bytes, so each connection has a frame in
    // progress and arms a timer.
    ASSERT_EQ(::send(finishing, frame.data(), 6, 0), 6);
    ASSERT_EQ(::send(stalling, frame.data(), 6, 0), 6);
    // The timers are armed on the listener's side, so the test yields until both are pending, for
    // at most 20 seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (timers.pendingCount() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(timers.pendingCount(), 2u);

    // One second short of kXPCFrameTimeout, so neither timer fires yet, and finishing completes
    // its frame in time.
    timers.advance(kXPCFrameTimeout - seconds(1));
    ASSERT_EQ(::send(finishing, frame.data() + 6, frame.size() - 6, 0), static_cast<ssize_t>(frame.size() - 6));
    ASSERT_TRUE(events.waitFor("request"));
    EXPECT_FALSE(readable(stalling, 0));

    // The manual clock now stands one second past kXPCFrameTimeout from the arming, so the stalled
    // frame's timer closes only that connection.
    timers.advance(seconds(2));
    EXPECT_TRUE(closedByPeer(stalling));
    char reply[256];
    ASSERT_TRUE(readable(finishing, 20000));
    EXPECT_GT(::recv(finishing, reply, sizeof reply, 0), 0);
    EXPECT_FALSE(readable(finishing, 0));  // answered, and left open
    ::close(finishing);
    ::close(stalling);
}

TEST_F(XpcAdmissionTest, AFloodOfRefusedConnectionsLogsAFewLinesAndTheirCount) {
    // One process knocking again and again: refused while the admissions
    // are full, then by the delegate.
    listen();
    // With the delegate refusing, the stalled connections are also closed once their lookups are
    // released.
    delegate.accept = false;
    LogCapture log;
    const int stalled = static_cast<int>(XPCListener::kMaxAwaitingAdmission);
    signing.stall(stalled);
    std::vector<int> waiting;
    for (int i = 0; i < stalled; ++i) waiting.push_back(rawConnect());
    ASSERT_TRUE(events.waitFor("lookup.stalled", stalled));
    constexpr int kFlood = 200;
    // Each of these arrives while all admission slots are taken, so each one is refused at once.
    for (int i = 0; i < kFlood; ++i) {
        int fd = rawConnect();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
    }
    signing.release();
    // Released lookups reach the delegate, which refuses them as well, from the same pid.
    for (int fd : waiting) {
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
    }

    const RateLimitedLog::Limits limits;
    const std::string refused = "[XPC] 拒绝了来自 pid " + std::to_string(::getpid()) + " 的连接：等待接纳的连接过多";
    // Only linesPerPeer lines appear, all for the too-many refusal and this pid, since every
    // connection came from this process.
    std::vector<std::string> expected(limits.linesPerPeer, refused);
    EXPECT_EQ(log.lines(), expected);
    timers.advance(limits.interval);
    // The summary counts every refusal not logged: for example, with linesPerPeer 3 and a bound of
    // 8 it would report 200 + 8 - 3 = 205, so the delegate's refusals share the same per-peer
    // budget.
    expected.push_back("[XPC] 另有 " + std::to_string(kFlood + stalled - limits.linesPerPeer) + " 次拒绝的连接未逐条记录");
    EXPECT_EQ(log.lines(), expected);
}
