// The helper's admission as a process that is not the signed application
// meets it, knocking as often as it likes.
#include "helper/HelperDelegate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/RateLimitedLog.h"
#include "platform/xpc/XpcTestFixture.h"
#include "shared/HelperIdentity.h"

using namespace kelvara;
using namespace kelvara::platform::xpctest;

namespace {

// The protocol getter aborts, so the test process ends if the delegate ever asks for the protocol;
// a refused client must be turned away before that point.
class HelperDelegateTest : public XpcTest {
protected:
    // Outlives the listener, which the fixture closes at tear-down.
    helper::HelperDelegate helperDelegate{timers, shared::helperClientRequirement(),
                                          []() -> shared::HelperProtocol& { std::abort(); }};
};

// A connection of this process, refused: the listener closes it unanswered.
bool refused() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    auto path = platform::XPCListener::socketPath(kService);
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // True only when connect succeeds and the peer then closes the socket; a failed connect counts
    // as not refused, so a listener that is not up fails the assertion instead of passing it.
    bool closed = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && closedByPeer(fd);
    ::close(fd);
    return closed;
}

}  // namespace

TEST_F(HelperDelegateTest, AFloodOfUnsignedClientsLogsAFewRefusalsAndTheirCount) {
    signing.knowsEveryone = false;
    listener = platform::XPCListener::forService(kService, signing, timers);
    ASSERT_TRUE(listener);
    listener->setDelegate(&helperDelegate);
    listener->resume();
    LogCapture log;
    constexpr int kFlood = 100;
    for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(refused());

    const RateLimitedLog::Limits limits;
    const std::string pid = std::to_string(::getpid());
    std::vector<std::string> expected;
    // Each refusal within the per-peer limit yields two lines, the delegate's and then the
    // listener's, so the expected log alternates the two linesPerPeer times.
    for (std::size_t i = 0; i < limits.linesPerPeer; ++i) {
        expected.push_back("[KelvaraHelper] 拒绝未通过签名校验的客户端（pid " + pid + "）");
        expected.push_back("[XPC] 拒绝了来自 pid " + pid + " 的连接");
    }
    EXPECT_EQ(log.lines(), expected);
    // Once the interval passes, each limiter logs one summary of the lines it held back; were
    // linesPerPeer 3, both summaries would count 97 of the 100 refusals.
    timers.advance(limits.interval);
    const std::string unlogged = std::to_string(kFlood - limits.linesPerPeer);
    expected.push_back("[KelvaraHelper] 另有 " + unlogged + " 次未通过签名校验的客户端被拒绝，未逐条记录");
    expected.push_back("[XPC] 另有 " + unlogged + " 次拒绝的连接未逐条记录");
    EXPECT_EQ(log.lines(), expected);
}
