/*
 * Runs the simulator daemon as its own process through SimdTestDaemon and talks to it through
 * RemotePlatform, RemoteConnection, its command-line tool and raw Unix sockets. The tests check
 * that ordinary connections can read SMC keys but only the tool's sudo path can write them. They
 * check that malformed or half-sent frames close only their own connection, and that limits on
 * sessions per process and in total keep new clients served. They also cover rate-limited refusal
 * logging, rejection of bad tool arguments without side effects, stale-socket and second-daemon
 * handling, and the native charge-limit settings. Each test starts its own daemon and checks
 * ready() before using it.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include "base/RateLimitedLog.h"
#include "platform/sim/RemoteConnection.h"
#include "platform/sim/RemotePlatform.h"
#include "platform/sim/RemoteWire.h"
#include "sim/HeldConnections.h"
#include "sim/SimdTestDaemon.h"
#include "sim/SmcTestBlock.h"
#include "sim/simd/SocketServer.h"

using namespace kelvara;
using namespace kelvara::sim::testing;
using kelvara::platform::sim::RemoteConnection;
using kelvara::platform::sim::RemotePlatform;
using kelvara::platform::sim::RemoteWire;
using nlohmann::json;

namespace {

// Calls selector 2 on the SMC connection. size starts at the full capacity of the reply block and
// is passed by pointer to the call, but only kr and the block are returned.
Reply smcCall(platform::IOKit& iokit, platform::io_connect_t connect, const Block& in) {
    Reply r{};
    std::size_t size = r.block.size();
    r.kr = iokit.callStructMethod(connect, 2, in.data(), in.size(), r.block.data(), &size);
    return r;
}

// A failed connect is recorded with its error text, but the null result is still returned, so
// callers ASSERT on it.
std::shared_ptr<RemoteConnection> connectTo(const SimdTestDaemon& daemon) {
    std::string error;
    auto c = RemoteConnection::connect(daemon.socketPath(), &error);
    EXPECT_TRUE(c) << error;
    return c;
}

// The reply's top-level "speed" is folded into the status object, so comparisons between two calls
// cover it too. On failure the result is empty JSON, which the tests check for.
json statusOf(RemoteConnection& c) {
    std::string error;
    auto reply = c.request("status", json::object(), seconds(30), &error);
    EXPECT_TRUE(reply) << error;
    if (!reply) return {};
    json s = (*reply)["status"];
    s["speed"] = (*reply)["speed"];
    return s;
}

// A raw client that speaks the framing by hand.
int rawConnect(const std::filesystem::path& path) {
    // The zero-initialised sockaddr_un and the copy length of size − 1 keep sun_path terminated; a
    // longer path would be cut short.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // A receive time-out of kBoundMs makes a read on a connection the daemon never closes return
    // −1 instead of hanging. The EXPECT of 0 then fails.
    timeval bound{kBoundMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    return fd;
}

// Prefixes the text with its length as four big-endian bytes; for example, 300 bytes of text gives
// 00 00 01 2C.
std::string frame(const std::string& text) {
    auto n = static_cast<std::uint32_t>(text.size());
    std::string f = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return f + text;
}

}  // namespace

TEST(SimdDaemon, SmcKeyInfoReadAndWriteRoundTripWithPrivilegeOnlyThroughSudo) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    RemotePlatform remote(daemon.root());
    EXPECT_FALSE(remote.isPrivileged());
    auto& iokit = remote.iokit();
    platform::io_connect_t connect = 0;
    ASSERT_EQ(iokit.serviceOpen("AppleSMC", 0, &connect), platform::kIOReturnSuccess);

    // The call made with 9 returns CH0B's key info: result 0, a one-byte size and type "ui8 ". The
    // call with 5 then reads that byte.
    Reply info = smcCall(iokit, connect, request("CH0B", 9));
    ASSERT_EQ(info.kr, platform::kIOReturnSuccess);
    EXPECT_EQ(info.result(), 0);
    EXPECT_EQ(info.dataSize(), 1u);
    EXPECT_EQ(info.dataType(), packed("ui8 "));
    Reply read = smcCall(iokit, connect, request("CH0B", 5, 1));
    ASSERT_EQ(read.kr, platform::kIOReturnSuccess);
    EXPECT_EQ(read.payload(1), std::vector<std::uint8_t>{0x00});
    EXPECT_EQ(smcCall(iokit, connect, request("ZZZZ", 9)).result(), 0x84);

    // An ordinary connection may read but never write.
    Reply write = smcCall(iokit, connect, request("CH0B", 6, 1, {0x02}));
    EXPECT_EQ(write.kr, platform::kIOReturnNotPrivileged);
    EXPECT_EQ(smcCall(iokit, connect, request("CH0B", 5, 1)).payload(1), std::vector<std::uint8_t>{0x00});

    // The tool started by the daemon holds the privileged channel.
    auto sudo = daemon.tool({"sudo", "smc", "write", "CH0B", "02"});
    EXPECT_EQ(sudo.exitCode, 0) << sudo.err;
    EXPECT_NE(sudo.out.find("CH0B"), std::string::npos);
    EXPECT_EQ(smcCall(iokit, connect, request("CH0B", 5, 1)).payload(1), std::vector<std::uint8_t>{0x02});
    auto status = daemon.tool({"status", "--json"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(json::parse(status.out)["chargeInhibited"], true);

    // The same command without sudo is refused with a clear message.
    auto plain = daemon.tool({"smc", "write", "CH0B", "00"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("privileged"), std::string::npos) << plain.err;

    EXPECT_EQ(iokit.serviceClose(connect), platform::kIOReturnSuccess);
    // Closing a connection twice gives kIOReturnNotOpen the second time.
    EXPECT_EQ(iokit.serviceClose(connect), platform::kIOReturnNotOpen);
}

TEST(SimdDaemon, BadMessageClosesOnlyItsOwnConnection) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto bystander = connectTo(daemon);
    ASSERT_TRUE(bystander);

    // A length header of 0x7fffffff with no body: the daemon has to refuse it on the header alone,
    // since no body follows.
    const std::string oversized = {char(0x7f), char(0xff), char(0xff), char(0xff)};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not JSON", frame("{nope")},
        {"not an object", frame("[1,2,3]")},
        {"over the size limit", oversized},
        {"unknown operation", frame(R"({"id":1,"op":"reboot"})")},
        {"no id", frame(R"({"op":"status"})")},
        {"argument of the wrong type", frame(R"({"id":1,"op":"control","action":"level","percent":"50"})")},
        {"unknown control", frame(R"({"id":1,"op":"control","action":"explode"})")},
        {"bad hex", frame(R"({"id":1,"op":"iokit.call","connect":1,"selector":2,"input":"zz","outputSize":80})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = rawConnect(daemon.socketPath());
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        char byte;
        // A read of 0 bytes is an orderly close; a time-out gives −1 and fails the check.
        EXPECT_EQ(::read(fd, &byte, 1), 0) << "the daemon should have closed the connection";
        ::close(fd);
        // After each bad client, the connection opened earlier must still get a status reply.
        EXPECT_FALSE(statusOf(*bystander).empty());
    }
    EXPECT_TRUE(bystander->isOpen());
}

TEST(SimdDaemon, ConnectionsLeftHalfSentLockNobodyOutAndAreClosed) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    const std::string status = frame(R"({"id":1,"op":"status"})");
    // The first half of a complete frame leaves the daemon waiting for the rest of the message.
    const std::string half = status.substr(0, status.size() / 2);

    // One client asks once, then leaves its next message half sent.
    int talked = rawConnect(daemon.socketPath());
    ASSERT_GE(talked, 0);
    ASSERT_EQ(::send(talked, status.data(), status.size(), MSG_NOSIGNAL), static_cast<ssize_t>(status.size()));
    json reply;
    // This client gets one full answer before it goes quiet halfway through its next message.
    ASSERT_EQ(RemoteWire::read(talked, reply), RemoteWire::ReadResult::Message);
    ASSERT_EQ(::send(talked, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    // Many more never finish their first one.
    std::vector<int> idle;
    // The count exceeds both the session limit and twice the waiting limit, so new clients can
    // only be served if the daemon frees places held by these connections.
    for (std::size_t i = 0; i < sim::SocketServer::kMaxSessions + 2 * sim::SocketServer::kMaxWaiting; ++i) {
        int fd = rawConnect(daemon.socketPath());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
        idle.push_back(fd);
    }

    auto tool = daemon.tool({"status"});
    EXPECT_EQ(tool.exitCode, 0) << tool.err;
    auto c = connectTo(daemon);
    ASSERT_TRUE(c);
    EXPECT_FALSE(statusOf(*c).empty());

    // None of them is kept past the message time-out.
    idle.push_back(talked);
    // Every stalled connection, including the one that had talked once, must read EOF within the
    // kBoundMs receive time-out. The daemon therefore has to close them itself.
    for (int fd : idle) {
        char byte;
        EXPECT_EQ(::read(fd, &byte, 1), 0) << "the daemon should have closed the connection";
        ::close(fd);
    }
    EXPECT_TRUE(c->isOpen());
}

TEST(SimdDaemon, ClientsThatAskedOnceAndLingerMakeRoomForANewOne) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    // A client that subscribed keeps its connection however quiet it is.
    auto subscriber = connectTo(daemon);
    ASSERT_TRUE(subscriber);
    std::string error;
    // Subscribing is what lets this connection stay open while it is quiet.
    ASSERT_TRUE(subscriber->request("subscribe", json::object(), seconds(30), &error)) << error;

    // Every other place taken by processes that asked once and linger.
    constexpr std::size_t kShare = sim::SocketServer::kMaxSessionsPerProcess;
    std::vector<std::unique_ptr<HeldConnections>> lingering;
    // Fills every remaining session in groups of at most one process's share. For example, 32
    // sessions with a share of 8 leave 31 places, taken in groups of 8, 8, 8 and 7.
    for (std::size_t left = sim::SocketServer::kMaxSessions - 1; left > 0; left -= std::min(left, kShare)) {
        lingering.push_back(std::make_unique<HeldConnections>(daemon.socketPath(), std::min(left, kShare), "ask"));
        ASSERT_EQ(lingering.back()->open(), static_cast<int>(std::min(left, kShare)));
    }

    // Once they have idled a moment, new clients are served in their place.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    ProcessResult tool = daemon.tool({"status"});
    while (tool.exitCode != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tool = daemon.tool({"status"});
    }
    EXPECT_EQ(tool.exitCode, 0) << tool.err;
    // Three more successes show that places keep being freed, not just once.
    for (int i = 0; i < 3; ++i) {
        auto again = daemon.tool({"status"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
    }
    EXPECT_FALSE(statusOf(*subscriber).empty());
}

TEST(SimdDaemon, OneProcessHoldsAFewSessionsHoweverManyItSubscribesOn) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    // One process tries 80 subscribing connections, and only kMaxSessionsPerProcess of them are
    // accepted. Others are still served afterwards.
    HeldConnections greedy(daemon.socketPath(), 80, "subscribe");
    EXPECT_EQ(greedy.open(), static_cast<int>(sim::SocketServer::kMaxSessionsPerProcess));
    auto tool = daemon.tool({"status"});
    EXPECT_EQ(tool.exitCode, 0) << tool.err;
    auto c = connectTo(daemon);
    ASSERT_TRUE(c);
    EXPECT_FALSE(statusOf(*c).empty());
}

TEST(SimdDaemon, AFloodOfRefusedConnectionsLogsAFewLinesAndTheirCount) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    constexpr std::size_t kFlood = 80;
    // Every connection beyond one process's share is refused.
    constexpr std::size_t kRefused = kFlood - sim::SocketServer::kMaxSessionsPerProcess;
    {
        HeldConnections greedy(daemon.socketPath(), kFlood, "ask");
        ASSERT_EQ(greedy.open(), static_cast<int>(sim::SocketServer::kMaxSessionsPerProcess));
    }
    // What was left out is counted by the time the daemon ends.
    daemon.stop();
    std::ifstream in(daemon.root() / "Library/Logs/kelvara-simd.log");
    std::size_t refusals = 0;
    std::vector<std::string> counts;
    for (std::string line; std::getline(in, line);) {
        if (line.find("refused, its process holds as many connections as one may") != std::string::npos) ++refusals;
        if (line.find("not logged one by one") != std::string::npos) counts.push_back(line);
    }
    // The default linesPerPeer refusals are logged one by one and the rest as one summary count.
    // For example, 72 refusals with 5 lines per peer log 5 lines and a count of 67.
    const std::size_t logged = RateLimitedLog::Limits{}.linesPerPeer;
    EXPECT_EQ(refusals, logged);
    EXPECT_EQ(counts, std::vector<std::string>{"[kelvara-simd] " + std::to_string(kRefused - logged) +
                                               " more connections refused or dropped; not logged one by one"});
}

TEST(SimdDaemon, OutOfRangeControlIsRefusedButTheConnectionStays) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto c = connectTo(daemon);
    ASSERT_TRUE(c);
    json before = statusOf(*c);
    std::string error;
    // An out-of-range level fails with an error mentioning "level", and a negative speed fails
    // too. The status is unchanged, and the same connection keeps working.
    EXPECT_FALSE(c->request("control", {{"action", "level"}, {"percent", 150}}, seconds(30), &error));
    EXPECT_NE(error.find("level"), std::string::npos) << error;
    EXPECT_FALSE(c->request("control", {{"action", "speed"}, {"factor", -1}}, seconds(30), &error));
    EXPECT_EQ(statusOf(*c), before);

    ASSERT_TRUE(c->request("control", {{"action", "adapter"}, {"connected", true}, {"watts", 96}}, seconds(30), &error))
        << error;
    ASSERT_TRUE(c->request("control", {{"action", "level"}, {"percent", 42}}, seconds(30), &error)) << error;
    json after = statusOf(*c);
    // The watts come back as a floating-point JSON number, so the comparison is against 96.0.
    EXPECT_EQ(after["adapterWatts"], 96.0);
    EXPECT_NEAR(after["hardwarePercent"].get<double>(), 42.0, 0.5);
}

TEST(SimdTool, BadArgumentsExitNonZeroAndChangeNothing) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto before = daemon.tool({"status", "--json"});
    ASSERT_EQ(before.exitCode, 0) << before.err;

    // Each case is an invalid command line, starting with no arguments at all. Each must exit
    // non-zero, write to stderr, and leave the status JSON identical to before.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"level"},
        {"level", "abc"},
        {"level", "150"},
        {"level", "50", "60"},
        {"level", "nan"},
        {"temperature", "1e9"},
        {"load", "-5"},
        {"speed", "-1"},
        {"adapter", "sideways"},
        {"adapter", "in", "--watts"},
        {"adapter", "in", "--watts", "0"},
        {"lid", "ajar"},
        {"smc", "read", "TOOLONG"},
        {"smc", "write", "CH0B", "zz"},
        {"smc", "write", "CH0B", "0"},
        {"status", "--yaml"},
        {"sudo"},
        {"sudo", "watch"},
        {"sudo", "sudo", "status"},
        {"sudo", "level", "500"},
        {"--bogus", "status"},
        {"timezone"},
        {"timezone", "Nowhere/Place"},
        {"clock", "set", "2025-02-30T01:00"},
        {"clock", "set", "2025-03-30 01:58"},
        {"clock", "shift", "3h"},
        {"clock", "shift", "+3w"},
        {"clock", "shift", "+99999999999d"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        auto r = daemon.tool(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.err.empty());
    }
    auto after = daemon.tool({"status", "--json"});
    EXPECT_EQ(json::parse(after.out), json::parse(before.out));
}

TEST(SimdTool, ReportsAMissingDaemon) {
    // A fresh root with no daemon must give exit code 1 and the "not running" message.
    TempRoot empty;
    auto r = runTool(empty.path(), {"status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("kelvara-simd is not running"), std::string::npos) << r.err;
}

TEST(SimdDaemon, RefusesASecondDaemonAndReplacesAStaleSocket) {
    TempRoot root;
    // A socket file left by a daemon that died.
    auto socket = platform::sim::remote::socketPath(root.path());
    std::filesystem::create_directories(socket.parent_path());
    {
        // Binding creates the socket file. Closing without unlinking leaves a file that nothing
        // listens on.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(socket));

    // SimdTestDaemon makes its own root; this one reuses the stale one.
    auto second = runProgram({KELVARA_SIMD_BINARY, "--root", root.path().string(), "--profile", "nonsense"});
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.find("unknown profile"), std::string::npos) << second.err;

    int outFd = -1, errFd = -1;
    pid_t first = spawn({KELVARA_SIMD_BINARY, "--root", root.path().string(), "--speed", "0"}, &outFd, &errFd);
    ASSERT_GT(first, 0);
    // Reads stderr until "serving", so the tool below only runs once the daemon is listening.
    std::string seen = readUntil(errFd, "serving");
    EXPECT_NE(seen.find("removed stale socket"), std::string::npos) << seen;
    EXPECT_EQ(runTool(root.path(), {"status"}).exitCode, 0);

    // A second daemon on a root that is already served exits 1, and the first keeps answering.
    auto again = runProgram({KELVARA_SIMD_BINARY, "--root", root.path().string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already serves"), std::string::npos) << again.err;
    EXPECT_EQ(runTool(root.path(), {"status"}).exitCode, 0);

    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);
    ::close(outFd);
    ::close(errFd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SimdTool, SystemSettingsChangeTheNativeLimitAndOptimisedCharging) {
    // The 26.4 profile is the one with the native limit.
    SimdTestDaemon daemon({"--speed", "0", "--profile", "apple-silicon-26.4"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto native = [&] { return json::parse(daemon.tool({"native", "--json"}).out); };

    auto r = daemon.tool({"native", "limit", "90"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("native limit: 90 % (on)"), std::string::npos) << r.out;
    EXPECT_EQ(native()["limit"], 90);
    EXPECT_EQ(native()["limitState"], 1);

    ASSERT_EQ(daemon.tool({"native", "limit", "off"}).exitCode, 0);
    EXPECT_EQ(native()["limitState"], 0);
    // Switching the limit off clears its state but keeps the target of 90.
    EXPECT_EQ(native()["limit"], 90) << "the target is kept while off";

    ASSERT_EQ(daemon.tool({"native", "optimised", "off"}).exitCode, 0);
    EXPECT_EQ(native()["optimisedChargingState"], 0);
    ASSERT_EQ(daemon.tool({"native", "optimised", "on"}).exitCode, 0);
    EXPECT_EQ(native()["optimisedChargingState"], 1);

    // Out-of-range, fractional and missing limits, an unknown word, and a sudo prefix must each
    // exit with code 2 and leave the limit at 90.
    for (std::vector<std::string> bad : {std::vector<std::string>{"native", "limit", "101"},
                                         {"native", "limit", "19"},
                                         {"native", "limit", "85.5"},
                                         {"native", "limit"},
                                         {"native", "optimised", "maybe"},
                                         {"sudo", "native", "limit", "80"}}) {
        SCOPED_TRACE(bad[1] + " " + (bad.size() > 2 ? bad[2] : ""));
        EXPECT_EQ(daemon.tool(bad).exitCode, 2);
    }
    EXPECT_EQ(native()["limit"], 90);
}

// Every preset has optimised charging; only macOS 26.4 has the native limit.
TEST(SimdTool, AMacWithoutTheNativeLimitRefusesItsSetting) {
    SimdTestDaemon daemon({"--speed", "0", "--profile", "intel"});
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto refused = daemon.tool({"native", "limit", "80"});
    // Intel lacks the native limit, so the setting is refused with exit code 1, while optimised
    // charging can still be changed.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("this Mac"), std::string::npos) << refused.err;
    EXPECT_EQ(daemon.tool({"native", "optimised", "off"}).exitCode, 0);
}
