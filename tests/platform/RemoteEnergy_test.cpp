// The energy readers' platform calls through kelvara-simd: one round trip
// per table, and a daemon that never answers costs a bounded wait and
// reads as nothing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/sim/RemoteDisplays.h"
#include "platform/sim/RemoteIOReport.h"
#include "platform/sim/RemoteLink.h"
#include "platform/sim/RemoteProcessInfo.h"
#include "sim/SimdTestDaemon.h"

namespace kelvara::platform::sim {
namespace {

using kelvara::sim::testing::SimdTestDaemon;

TEST(RemoteEnergy, ProcessesIOReportAndDisplaysAcrossTheWire) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    auto link = RemoteLink::create(daemon.root());
    // One daemon-backed link feeds all three readers. process.add registers a demo process with a
    // path, watts and cpu, and answers with its pid.
    auto added = link->request("process.add", {{"path", "/Applications/Demo.app/Contents/MacOS/Demo"},
                                               {"watts", 6.0}, {"cpu", 5.0}});
    ASSERT_TRUE(added);
    const auto demo = (*added)["pid"].get<std::int32_t>();

    RemoteProcessInfo processes(link);
    // With a null buffer, listAllPids returns the count. The second call gives room for 16 more
    // pids, and its size argument is in bytes, not entries.
    const int count = processes.listAllPids(nullptr, 0);
    ASSERT_GT(count, 10);
    std::vector<std::int32_t> pids(static_cast<std::size_t>(count) + 16, 0);
    const int listed = processes.listAllPids(pids.data(), static_cast<int>(pids.size() * sizeof(std::int32_t)));
    EXPECT_EQ(listed, count);
    char path[4096];
    ASSERT_GT(processes.pidPath(demo, path, sizeof path), 0);
    EXPECT_STREQ(path, "/Applications/Demo.app/Contents/MacOS/Demo");
    unsigned char record[RusageInfoV4::kSize];
    EXPECT_EQ(processes.pidRusage(demo, RusageInfoV4::kFlavor, record, sizeof record), 0);
    // An unknown pid makes pidRusage return -1 instead of filling the record.
    EXPECT_EQ(processes.pidRusage(99998, RusageInfoV4::kFlavor, record, sizeof record), -1);
    EXPECT_GT(processes.ownPid(), 0);
    // ownPid is nonzero and differs from the demo's pid.
    EXPECT_NE(processes.ownPid(), demo);

    RemoteIOReport ioreport(link);
    auto library = ioreport.open(IOReport::kLibraryPath);
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->hasSymbol("IOReportIterate"));
    auto channels = library->copyChannelsInGroup("Energy Model");
    ASSERT_TRUE(channels);
    std::shared_ptr<IOReportChannels> subscribed;
    // createSubscription fills subscribed with the channels it actually subscribed, and
    // createSamples takes both the subscription and those channels.
    auto subscription = library->createSubscription(*channels, subscribed);
    ASSERT_TRUE(subscription && subscribed);
    auto samples = library->createSamples(*subscription, *subscribed);
    ASSERT_TRUE(samples);
    int seen = 0;
    // Counts every channel sample the iteration visits.
    library->iterate(*samples, [&](const IOReportChannelSample&) { return ++seen, 0; });
    EXPECT_GT(seen, 20);
    // Told through the link that the library is absent, the daemon makes the next open fail.
    ASSERT_TRUE(link->request("ioreport.library", {{"present", false}}));
    EXPECT_FALSE(ioreport.open(IOReport::kLibraryPath));

    RemoteDisplays displays(link);
    std::uint32_t n = 0;
    // A count-only call with no buffer reports one active display; the second call fetches its id.
    ASSERT_EQ(displays.getActiveDisplayList(0, nullptr, &n), Displays::kSuccess);
    EXPECT_EQ(n, 1u);
    std::uint32_t id = 0;
    ASSERT_EQ(displays.getActiveDisplayList(1, &id, &n), Displays::kSuccess);
    EXPECT_TRUE(displays.isBuiltin(id));
    EXPECT_TRUE(displays.isMain(id));
}

TEST(RemoteEnergy, AHungDaemonIsAFailureAfterTheTimeOut) {
    // A peer that reads the requests and never answers.
    int fds[2];
    // fds[1] is never read from or written to, so no request on fds[0] ever gets an answer.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto link = RemoteLink::over(RemoteConnection::adopt(fds[0], false));
    RemoteProcessInfo processes(link);
    RemoteIOReport ioreport(link);
    RemoteDisplays displays(link);
    const auto start = std::chrono::steady_clock::now();
    std::int32_t pids[16];
    // A request that times out reads as zero pids.
    EXPECT_EQ(processes.listAllPids(pids, sizeof pids), 0);
    EXPECT_FALSE(ioreport.open(IOReport::kLibraryPath));
    std::uint32_t n = 0;
    EXPECT_NE(displays.getActiveDisplayList(0, nullptr, &n), Displays::kSuccess);
    // Three calls, each bounded by its own few seconds, never the link's 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ::close(fds[1]);
}

}  // namespace
}  // namespace kelvara::platform::sim
