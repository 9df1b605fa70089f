/*
 * Exercises a listener and its clients end to end within one process: calls and replies, peer
 * checks on both sides, refusal, malformed input, the service going away, per-call time-outs,
 * inherited sockets and service names. Each test drives the XpcTest fixture's listener and clients
 * and judges outcomes only through the Events counters and each Call's collected results. Because
 * both ends are this process, the peer pid and uid either side sees are getpid() and getuid().
 */
#include "platform/xpc/XPCConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/xpc/XpcTestFixture.h"

using namespace kelvara;
using namespace kelvara::platform;
using namespace kelvara::platform::xpctest;
using nlohmann::json;

TEST_F(XpcTest, ACallGetsItsReplyAndBothSidesKnowTheirPeer) {
    listen();
    auto c = client();
    // The fake signing service gives every process the expected team, so this requirement passes
    // and the call goes through.
    c->setPeerRequirement(signing, [](const XPCPeer& peer) {
        return peer.identity && peer.identity->teamIdentifier == "TEAM123456";
    });
    Call call{events, "reply"};
    proxy(c).send("echo", json::array({1, "二", true}), call.handler());
    ASSERT_TRUE(events.waitFor("reply"));
    ASSERT_TRUE(call.at(0).ok());
    EXPECT_EQ(*call.at(0).reply, json::array({1, "二", true}));

    // The delegate ran before the reply could be sent, so exactly one peer, this process, is
    // recorded.
    ASSERT_EQ(delegate.peers.size(), 1u);
    EXPECT_EQ(delegate.peers[0].pid, ::getpid());
    EXPECT_EQ(delegate.peers[0].uid, ::getuid());
    // The client side also looked up the service's identity.
    auto service = c->peer();
    ASSERT_TRUE(service && service->identity);
    EXPECT_EQ(service->pid, ::getpid());
    EXPECT_EQ(events.count("error"), 0);
}

TEST_F(XpcTest, NothingOfAConnectionIsLeftOnceBothEndsAreClosed) {
    // Its reader threads and the thread that releases its queue included:
    // anything still held after that would be a leak.
    listen();
    {
        auto c = client();
        Call call{events, "reply"};
        proxy(c).send("echo", json::array({1}), call.handler());
        ASSERT_TRUE(events.waitFor("reply"));
        // Waiting for the invalidation handler confirms the client side has finished before the
        // listener goes.
        c->invalidate();
        ASSERT_TRUE(events.waitFor("client.invalidated"));
    }
    listener.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Threads release connections asynchronously, so the count is polled for up to 20 seconds
    // before it is checked.
    while (XPCConnection::liveCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(XPCConnection::liveCount(), 0u);
}

TEST_F(XpcTest, TwoClientsInFlightAtOnceEachGetTheirOwnReply) {
    listen();
    auto a = client("a");
    auto b = client("b");
    Call callA{events, "replyA"};
    Call callB{events, "replyB"};
    proxy(a).send("park", json::array(), callA.handler());
    // The first park must land before the second send, so parked index 0 belongs to a and index 1
    // to b.
    ASSERT_TRUE(events.waitFor("parked", 1));
    proxy(b).send("park", json::array(), callB.handler());
    ASSERT_TRUE(events.waitFor("parked", 2));
    // Answer the second first: replies are matched by call, not by order.
    delegate.takeParked(1)(json::array({"for b"}));
    delegate.takeParked(0)(json::array({"for a"}));
    ASSERT_TRUE(events.waitFor("replyA"));
    ASSERT_TRUE(events.waitFor("replyB"));
    EXPECT_EQ(*callA.at(0).reply, json::array({"for a"}));
    EXPECT_EQ(*callB.at(0).reply, json::array({"for b"}));
}

TEST_F(XpcTest, ARefusedClientIsInvalidatedAndNoMethodRuns) {
    struct Case {
        bool delegateAccepts;
        bool identityKnown;
    };
    // Either the delegate refuses a known identity, or it would accept but the identity lookup
    // returns nothing; both must invalidate the client.
    for (Case k : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "accepts " << k.delegateAccepts << " known " << k.identityKnown);
        // Per-iteration counters, because this connection's handlers capture them by reference.
        Events local;
        delegate.accept = k.delegateAccepts;
        signing.knowsEveryone = k.identityKnown;
        // Each round makes its own listener, and the reset at the end frees the service name for
        // the next round.
        listen();
        auto c = XPCConnection::forService(kService, timers);
        c->setInvalidationHandler([&] { local.record("invalidated"); });
        c->resume();
        Call call{local, "reply"};
        c->remoteObjectProxyWithErrorHandler([&](const XPCError&) { local.record("error"); })
            .send("echo", json::array(), call.handler());
        ASSERT_TRUE(local.waitFor("invalidated"));
        ASSERT_TRUE(local.waitFor("reply"));
        EXPECT_EQ(call.size(), 1u);
        EXPECT_FALSE(call.at(0).ok());
        // The pending call fails with Invalidated and the error handler fires exactly once, while
        // the delegate's exported object never runs.
        EXPECT_EQ(call.at(0).error.code, XPCErrorCode::Invalidated);
        EXPECT_EQ(local.count("error"), 1);
        EXPECT_EQ(events.count("request"), 0);
        listener.reset();
    }
}

TEST_F(XpcTest, AClientRefusingTheServiceSendsNothing) {
    listen();
    auto c = client();
    c->setPeerRequirement(signing, [](const XPCPeer& peer) {
        // The fake signing service never reports this identifier, so the client refuses the
        // service before sending anything.
        return peer.identity && peer.identity->identifier == "com.kelvara.KelvaraHelper";
    });
    Call call{events, "reply"};
    proxy(c).send("echo", json::array(), call.handler());
    ASSERT_TRUE(events.waitFor("client.invalidated"));
    ASSERT_TRUE(events.waitFor("reply"));
    EXPECT_EQ(call.at(0).error.code, XPCErrorCode::Invalidated);
    // A later call on the same connection still gets its answer, at once.
    Call later{events, "later"};
    proxy(c).send("echo", json::array(), later.handler());
    ASSERT_TRUE(events.waitFor("later"));
    EXPECT_FALSE(later.at(0).ok());

    // The well-behaved client below proves the server was reachable all along.
    auto other = client("other");
    Call ok{events, "ok"};
    proxy(other).send("echo", json::array({7}), ok.handler());
    ASSERT_TRUE(events.waitFor("ok"));
    EXPECT_TRUE(ok.at(0).ok());
    // A count of 1 is the other client's echo, which shows the refused client's two calls never
    // reached the server.
    EXPECT_EQ(events.count("request"), 1);
}

TEST_F(XpcTest, AMalformedOrOversizedMessageClosesOnlyThatConnection) {
    auto frame = [](const std::string& body) {
        // Builds a 4-byte big-endian length prefix whose top two bytes are zero, so bodies must
        // stay under 65536 bytes.
        std::string f = {0, 0, static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xff)};
        return f + body;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"oversized", std::string("\x00\x20\x00\x01", 4) + std::string(64, 'x')},
        {"empty frame", std::string(4, '\0')},
        {"not JSON", frame("{\"id\":")},
        {"not an object", frame("[1,2]")},
        {"no id", frame(R"({"method":"echo","args":[]})")},
        {"args not a list", frame(R"({"id":1,"method":"echo","args":{}})")},
        {"unknown method", frame(R"({"id":1,"method":"nope","args":[]})")},
    };
    listen();
    // One good client is reused across every case, and each bad connection must leave it answering
    // and never interrupted or invalidated.
    auto good = client("good");
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        int fd = rawAcceptedClient();
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL keeps a write to an already closed connection from raising SIGPIPE in the
        // test.
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);

        // A name unique to each case, so waitFor counts only this case's reply.
        Call call{events, std::string("good after ") + what};
        proxy(good).send("echo", json::array({what}), call.handler());
        ASSERT_TRUE(events.waitFor(call.name));
        ASSERT_TRUE(call.at(0).ok());
        EXPECT_EQ(*call.at(0).reply, json::array({what}));
    }
    EXPECT_EQ(events.count("good.interrupted") + events.count("good.invalidated"), 0);
}

TEST_F(XpcTest, TheServiceDyingMidCallFailsTheCallOnceAndTheNextCallReachesItAgain) {
    listen();
    auto c = client();
    Call call{events, "reply"};
    proxy(c).send("park", json::array(), call.handler());
    ASSERT_TRUE(events.waitFor("parked"));
    auto parked = delegate.takeParked(0);
    // The listener goes while the call is parked, so the client sees the link drop mid-call.
    listener.reset();

    ASSERT_TRUE(events.waitFor("client.interrupted"));
    ASSERT_EQ(call.size(), 1u);  // the failure is queued before the handler
    EXPECT_EQ(call.at(0).error.code, XPCErrorCode::Interrupted);
    EXPECT_EQ(events.count("error"), 1);
    parked(json::array({"too late"}));  // a reply from the dead side goes nowhere

    // Interrupted, not invalidated: the next message finds the new instance.
    listen();
    Call again{events, "again"};
    proxy(c).send("echo", json::array({2}), again.handler());
    ASSERT_TRUE(events.waitFor("again"));
    ASSERT_TRUE(again.at(0).ok());
    // Still one result, so neither the reply to the dead side nor the new call touched the failed
    // call.
    EXPECT_EQ(call.size(), 1u);
    EXPECT_EQ(events.count("client.invalidated"), 0);
}

TEST_F(XpcTest, ATimedOutCallFailsOnceAndItsLateReplyIsDropped) {
    listen();
    auto c = client();
    Call call{events, "reply"};
    proxy(c, seconds(3)).send("park", json::array(), call.handler());
    ASSERT_TRUE(events.waitFor("parked"));

    // The first step of 2.9 s stays under the 3-second time-out; the second brings the total to
    // 3.1 s, past it.
    timers.advance(seconds(2.9));
    timers.advance(seconds(0.2));
    ASSERT_TRUE(events.waitFor("reply"));
    EXPECT_EQ(call.at(0).error.code, XPCErrorCode::TimedOut);
    EXPECT_EQ(events.count("error"), 1);

    delegate.takeParked(0)(json::array({"late"}));
    // Replies travel in order on one link: once this one is in, the late
    // reply has been seen and dropped.
    Call after{events, "after"};
    proxy(c).send("echo", json::array({3}), after.handler());
    ASSERT_TRUE(events.waitFor("after"));
    EXPECT_TRUE(after.at(0).ok());
    EXPECT_EQ(call.size(), 1u);
    EXPECT_EQ(events.count("error"), 1);
}

TEST_F(XpcTest, ACallAnsweredBeforeItsTimeOutIsNotFailedLater) {
    listen();
    auto c = client();
    Call call{events, "reply"};
    proxy(c, seconds(3)).send("echo", json::array({1}), call.handler());
    ASSERT_TRUE(events.waitFor("reply"));
    // Ten seconds is well past the 3-second time-out, and the later echo shows the answered call
    // still has only its one successful result.
    timers.advance(seconds(10));
    Call after{events, "after"};
    proxy(c).send("echo", json::array(), after.handler());
    ASSERT_TRUE(events.waitFor("after"));
    EXPECT_EQ(call.size(), 1u);
    EXPECT_TRUE(call.at(0).ok());
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(XpcTest, AnUnreachableServiceInvalidatesTheConnection) {
    // No listen() was called, so the connection cannot reach the service and is invalidated rather
    // than interrupted.
    auto c = client();
    Call call{events, "reply"};
    proxy(c).send("echo", json::array(), call.handler());
    ASSERT_TRUE(events.waitFor("client.invalidated"));
    ASSERT_TRUE(events.waitFor("reply"));
    EXPECT_EQ(call.at(0).error.code, XPCErrorCode::Invalidated);
}

TEST_F(XpcTest, AListenerTakesOverAnInheritedSocket) {
    auto path = XPCListener::socketPath(kService);
    // Binds a socket at the service's own path, as a process handed a socket would find it.
    std::filesystem::create_directories(path.parent_path());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    EXPECT_EQ(XPCListener::fromDescriptor(fd, signing, timers), nullptr);  // bound but not listening
    ASSERT_EQ(::listen(fd, 8), 0);
    listener = XPCListener::fromDescriptor(fd, signing, timers);
    ASSERT_TRUE(listener);
    listener->setDelegate(&delegate);
    listener->resume();

    auto c = client();
    Call call{events, "reply"};
    proxy(c).send("echo", json::array({"inherited"}), call.handler());
    ASSERT_TRUE(events.waitFor("reply"));
    ASSERT_TRUE(call.at(0).ok());
    EXPECT_EQ(*call.at(0).reply, json::array({"inherited"}));
}

TEST_F(XpcTest, OneLiveListenerPerServiceAndOnlyPlainNames) {
    listen();
    // A second listener is refused while the first lives; after the reset one is accepted and
    // destroyed again at once as a temporary.
    EXPECT_EQ(XPCListener::forService(kService, signing, timers), nullptr);
    listener.reset();
    EXPECT_NE(XPCListener::forService(kService, signing, timers), nullptr);
    // The empty name, a path escape, a slash, a leading dot and a space all give an empty socket
    // path and no listener.
    for (const char* name : {"", "../escape", "a/b", ".hidden", "has space"}) {
        EXPECT_TRUE(XPCListener::socketPath(name).empty()) << name;
        EXPECT_EQ(XPCListener::forService(name, signing, timers), nullptr) << name;
    }
}
