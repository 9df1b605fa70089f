/*
 * Runs an XPCClient against an XPCListener in the same process, over a real socket link, inside a
 * temporary SimulationRoot. A fake CodeSigning hands out either the helper's identity or an
 * impostor's. The fake Helper delegate replies at once to two methods and keeps the reply to a
 * third until the test releases it. Replies reach the test only through the main ManualExecutor,
 * which runUntil pumps, while the timers executor moves only when a test advances it, so no
 * deadline passes on its own. Each test connects, waits on the link's state, makes one call and
 * checks its reply.
 */
#include "app/charge/XPCHelperConnector.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/charge/XPCClient.h"
#include "base/ManualExecutor.h"
#include "platform/SimulationRoot.h"
#include "platform/xpc/XPCListener.h"
#include "shared/HelperCallDuration.h"

using namespace kelvara;
using namespace kelvara::app;
using namespace kelvara::platform;
using nlohmann::json;

namespace {

// The same team appears in the reported identity and in the peer requirement the connector is
// given, so here a peer passes or fails on its bundle identifier alone.
constexpr const char* kConnectorTeam = "TEAM123456";

// Both ends live in this process, so one identity stands for whichever
// process asks: the helper's, or an impostor's.
class Signing final : public CodeSigning {
public:
    // Set by the test before connect; every identity asked for afterwards names a bundle other
    // than the helper's.
    std::atomic<bool> impostor{false};
    // The process id is ignored, and both the listener and the connector hold this object, so they
    // are given the same identity.
    std::optional<CodeIdentity> identityOfProcess(std::int32_t) override {
        return CodeIdentity{impostor ? "com.example.Impostor" : kHelperBundleIdentifier, kConnectorTeam, true, {{kConnectorTeam, {}}}};
    }
};

class Helper final : public XPCListenerDelegate {
public:
    // Counted for every method that reaches the handler, known or not, so a zero shows no call
    // from a rejected peer got through.
    std::atomic<int> requests{0};
    bool shouldAcceptNewConnection(XPCListener&, const std::shared_ptr<XPCConnection>& connection) override {
        // Every connection is accepted and given this handler; it returns true once it has replied
        // or kept the reply, and false for a method name it does not know.
        connection->setExportedObject([this](const std::string& method, const json&, XPCReplySender reply) {
            ++requests;
            if (method == "getHelperVersionWithReply:") {
                reply(json::array({"0.1.62"}));
            } else if (method == "enableChargingWithReply:") {
                // The two elements become the ok flag and the text that the client's
                // enableCharging callback receives.
                reply(json::array({true, "充电已开启"}));
            } else if (method == "enableLowPowerModeWithReply:") {
                // Answered when the test says the tool has run.
                std::lock_guard lock(mutex);
                // Stored under the mutex, since holdsReply and answerHeld reach it from the test
                // thread.
                heldReply = std::move(reply);
            } else {
                return false;
            }
            return true;
        });
        return true;
    }
    // Polled so that the test advances timers only after the call has reached the helper.
    bool holdsReply() {
        std::lock_guard lock(mutex);
        return static_cast<bool>(heldReply);
    }
    // Sends the kept reply; the test calls this only after holdsReply has turned true.
    void answerHeld(json values) {
        std::lock_guard lock(mutex);
        heldReply(std::move(values));
    }

private:
    std::mutex mutex;
    XPCReplySender heldReply;
};

// The client over the real socket link, against a listener in this process.
class RealLink : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = SimulationRoot::current();
        // mkdtemp rewrites the X's in place, which is why the pattern is a writable array and not
        // a string literal.
        char pattern[] = "/tmp/kelvara-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Made current before the listener and the connector are built, so both work under this
        // directory; the previous root was saved first so TearDown can put it back.
        SimulationRoot::setCurrent(root_);
        // The listener gets the same signing fake and timers executor as the connector.
        listener_ = XPCListener::forService(kHelperBundleIdentifier, signing, timers);
        ASSERT_TRUE(listener_);
        listener_->setDelegate(&helper);
        listener_->resume();
        // Callbacks go to main; the connector requires a peer with the helper's bundle identifier
        // and the test team, and the other dependencies are left null.
        client = std::make_unique<XPCClient>(
            main, XPCClientDependencies{std::make_shared<XPCHelperConnector>(
                                            timers, signing, helperPeerRequirement(kHelperBundleIdentifier, kConnectorTeam)),
                                        nullptr, nullptr, nullptr, nullptr, kHelperBundleIdentifier});
    }
    void TearDown() override {
        // The client goes first, so its link closes before the listener it talks to; the root is
        // restored and its directory removed last.
        client.reset();
        listener_.reset();
        SimulationRoot::setCurrent(previousRoot_);
        std::filesystem::remove_all(root_);
    }

    // Runs what the link's threads hand to the main executor until done
    // holds; bounded, and no virtual time passes.
    template <class Done>
    bool runUntil(Done done) {
        // Twenty seconds of real time, so a link that never answers fails the test instead of
        // hanging it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            main.runUntilIdle();
            std::this_thread::yield();
        }
        return true;
    }

    ManualExecutor main;
    // Kept apart from main so that pumping main never fires a connector deadline.
    ManualExecutor timers;
    Signing signing;
    Helper helper;
    std::unique_ptr<XPCClient> client;

private:
    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
    std::unique_ptr<XPCListener> listener_;
};

TEST_F(RealLink, TheHelperIsVerifiedAndAnswersCalls) {
    client->connect();
    // Waits for the connector to finish connecting, which includes checking the helper's identity.
    ASSERT_TRUE(runUntil([&] { return client->isConnected(); }));
    std::atomic<int> replies{0};
    std::string text;
    client->enableCharging([&](bool ok, std::string t) {
        EXPECT_TRUE(ok);
        text = t;
        ++replies;
    });
    ASSERT_TRUE(runUntil([&] { return replies == 1; }));
    EXPECT_EQ(text, "充电已开启");
}

TEST_F(RealLink, ACallAsSlowAsTheHelpersLongestGetsTheHelpersOwnReply) {
    client->connect();
    ASSERT_TRUE(runUntil([&] { return client->isConnected(); }));
    std::atomic<int> replies{0};
    std::string text;
    client->enableLowPowerMode([&](bool ok, std::string t) {
        EXPECT_FALSE(ok);
        text = t;
        ++replies;
    });
    // Waits until the call is in flight at the helper before any virtual time passes.
    ASSERT_TRUE(runUntil([&] { return helper.holdsReply(); }));
    // The helper's tool runs into its deadline, then the helper answers.
    timers.advance(shared::kHelperLongestCall + seconds(1));
    main.runUntilIdle();
    // Past the helper's longest call plus a second, the client still has not answered on its own.
    EXPECT_EQ(replies, 0);
    helper.answerHeld(json::array({false, "开启失败：pmset 未在 10 秒内结束，已终止"}));
    ASSERT_TRUE(runUntil([&] { return replies == 1; }));
    EXPECT_EQ(text, "开启失败：pmset 未在 10 秒内结束，已终止");
    // The slow call leaves the link connected.
    EXPECT_TRUE(client->isConnected());
}

TEST_F(RealLink, AServiceThatIsNotTheHelperGetsNothing) {
    // Set before connect, so the very first identity check already fails.
    signing.impostor = true;
    client->connect();
    std::atomic<int> replies{0};
    client->enableCharging([&](bool ok, std::string) {
        EXPECT_FALSE(ok);
        ++replies;
    });
    // Both must hold: the call was answered with failure and the rejected connection is gone.
    ASSERT_TRUE(runUntil([&] { return replies == 1 && !client->hasConnection(); }));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(helper.requests, 0);
}

}  // namespace
