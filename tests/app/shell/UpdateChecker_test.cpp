/*
 * Runs UpdateChecker end to end against a local HTTPS TestFeedServer that uses a certificate made
 * once per suite. The checker's timers run on HandOverExecutor, a virtual clock that also counts
 * posts, so a test can wait in real time for a result that the network thread hands back. Replies
 * are chosen per test through serve(), and requests are counted so that a test can wait until the
 * server has seen one. The cases cover choosing the newest version, failure messages, which
 * addresses are published and opened, time-outs, overlapping checks, transport and configuration
 * errors, and the automatic-check schedule.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <condition_variable>
#include <map>
#include <mutex>

#include "app/shell/UpdateChecker.h"
#include "app/shell/UpdateFeedAddress.h"
#include "app/testfeed/TestFeedServer.h"
#include "base/ManualExecutor.h"
#include "support/MemoryDefaults.h"
#include "support/OffscreenApplication.h"

namespace kelvara::app {
namespace {

using testfeed::TestFeedReply;
using testfeed::TestFeedServer;

// Virtual time for the checker's timers; tells a waiting test when the
// feed's thread hands a result over.
class HandOverExecutor final : public Executor {
public:
    // Counts each post under the lock, then wakes waiters. The count is how runUntil notices a
    // hand-over that came from another thread.
    TaskId postAfter(Duration delay, std::function<void()> fn) override {
        const TaskId id = virtual_.postAfter(delay, std::move(fn));
        {
            std::lock_guard lock(mutex_);
            ++posted_;
        }
        cv_.notify_all();
        return id;
    }
    void cancel(TaskId id) override { virtual_.cancel(id); }
    const Clock& clock() const override { return virtual_.clock(); }
    bool isCurrent() const override { return virtual_.isCurrent(); }

    ManualExecutor& virtualTime() { return virtual_; }

    // Runs what is due until done() holds; waits for hand-overs in between,
    // with a bound far above any normal run.
    bool runUntil(const std::function<bool()>& done) {
        // The deadline uses real time, since the virtual clock does not move while the test waits.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            // The count is read before running, so a post made during runUntilIdle or done()
            // differs from it and ends the wait at once instead of being missed.
            std::size_t seen;
            {
                std::lock_guard lock(mutex_);
                seen = posted_;
            }
            virtual_.runUntilIdle();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!cv_.wait_until(lock, deadline, [&] { return posted_ != seen; })) return false;
        }
    }

private:
    ManualExecutor virtual_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::size_t posted_ = 0;
};

// Builds one item with title "Kelvara <version>" and a sparkle:version element. extra goes just
// before the item closes.
std::string item(const std::string& version, const std::string& extra = "") {
    return "<item><title>Kelvara " + version + "</title><sparkle:version>" + version + "</sparkle:version>" + extra +
           "</item>";
}

std::string feed(const std::string& items) {
    return "<?xml version=\"1.0\"?><rss><channel>" + items + "</channel></rss>";
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The certificate and directory are static so that every test in the suite shares one, and
    // TearDownTestSuite deletes them.
    static void SetUpTestSuite() {
        test_support::ensureOffscreenApplication();
        dir_ = new QTemporaryDir();
        std::string error;
        auto made = TestFeedServer::makeCertificate(dir_->path().toStdString(), &error);
        ASSERT_TRUE(made) << error;
        certificate_ = new testfeed::TestFeedCertificate(*made);
    }
    static void TearDownTestSuite() {
        delete certificate_;
        delete dir_;
    }

    void SetUp() override {
        // The handler runs on the server's thread. It counts the request and wakes waiters under
        // the same mutex that guards replies_, and an unknown path gets a 404.
        server_ = std::make_unique<TestFeedServer>(*certificate_, [this](const std::string& path) {
            std::lock_guard lock(repliesMutex_);
            ++requests_;
            requestArrived_.notify_all();
            auto it = replies_.find(path);
            return it == replies_.end() ? TestFeedReply{404, {}, false} : it->second;
        });
        ASSERT_TRUE(server_->listen());
    }

    // The reply is replaced under the lock because the server thread may be reading it. The third
    // field is true in the tests where the server stalls.
    void serve(TestFeedReply reply) {
        std::lock_guard lock(repliesMutex_);
        replies_["/appcast.xml"] = std::move(reply);
    }
    // Waits (bounded) until the server has had n requests.
    bool waitForRequests(int n) {
        std::unique_lock lock(repliesMutex_);
        return requestArrived_.wait_for(lock, std::chrono::seconds(60), [&] { return requests_ >= n; });
    }
    void serveFeed(const std::string& document) { serve({200, QByteArray::fromStdString(document), false}); }

    // With trustLocal, the suite's CA file is given to the checker so that the local server's
    // certificate is accepted. openURL only records the address. The interval 86400 is what makes
    // a day-old check due and an hour-old one not due.
    std::unique_ptr<UpdateChecker> makeChecker(std::string running = "1.9.0", bool trustLocal = true) {
        UpdateCheckerEnvironment env;
        env.currentVersion = std::move(running);
        env.defaults = defaults_;
        if (trustLocal) {
            QFile ca(QString::fromStdString(certificate_->certificateFile.string()));
            EXPECT_TRUE(ca.open(QIODevice::ReadOnly));
            env.extraCertificateAuthority = ca.readAll();
        }
        env.openURL = [this](const std::string& url) {
            opened_.push_back(url);
            return true;
        };
        return std::make_unique<UpdateChecker>(main_, UpdateFeedAddress::feedURL(server_->site()), true, 86400,
                                               std::move(env));
    }

    // One check to its end, isChecking dropped included.
    void check(UpdateChecker& checker) {
        bool done = false;
        checker.checkForUpdates([&] { done = true; });
        ASSERT_TRUE(main_.runUntil([&] { return done && !checker.isChecking(); }));
    }

    static QTemporaryDir* dir_;
    static testfeed::TestFeedCertificate* certificate_;
    HandOverExecutor main_;
    std::shared_ptr<test_support::MemoryDefaults> defaults_ = std::make_shared<test_support::MemoryDefaults>();
    std::mutex repliesMutex_;
    std::condition_variable requestArrived_;
    int requests_ = 0;
    std::map<std::string, TestFeedReply> replies_;
    std::vector<std::string> opened_;
    std::unique_ptr<TestFeedServer> server_;
};

QTemporaryDir* UpdateCheckerTest::dir_ = nullptr;
testfeed::TestFeedCertificate* UpdateCheckerTest::certificate_ = nullptr;

TEST_F(UpdateCheckerTest, FeedsGiveTheNewestVersionNumerically) {
    struct Case {
        const char* name;
        std::string running;
        std::string document;
        std::optional<std::string> latest;
        bool available;
        std::optional<std::string> notes;
        std::optional<std::string> error;
    };
    const Case table[] = {
        {"numeric order", "1.9.0", feed(item("1.2.0") + item("1.10.0") + item("1.9.9")), "1.10.0", true,
         "Kelvara 1.10.0", std::nullopt},
        {"missing parts are zero", "1.2", feed(item("1.2.0")), "1.2.0", false, "Kelvara 1.2.0", std::nullopt},
        {"unparsable running version", "beta", feed(item("0.0.1")), "0.0.1", true, "Kelvara 0.0.1", std::nullopt},
        {"equal versions: the first wins", "1.0",
         feed(item("2.0", "<description>first</description>") + item("2.0", "<description>second</description>")),
         "2.0", true, "first", std::nullopt},
        {"later enclosure decides", "1.0",
         feed("<item><sparkle:shortVersionString>2.0</sparkle:shortVersionString>"
              "<enclosure url=\"https://example.com/k.zip\" sparkle:version=\"200\"/></item>"),
         "200", true, std::nullopt, std::nullopt},
        {"CDATA notes", "1.0", feed(item("1.1", "<description><![CDATA[<ul><li>快</li></ul>]]></description>")), "1.1",
         true, "<ul><li>快</li></ul>", std::nullopt},
        {"v prefix is no false update", "1.2.3", feed(item("v1.2.3")), "v1.2.3", false, "Kelvara v1.2.3",
         std::nullopt},
        {"only versionless items", "1.0", feed("<item><title>x</title></item>"), std::nullopt, false, std::nullopt,
         "未找到可用的更新信息"},
        {"not xml", "1.0", "hello", std::nullopt, false, std::nullopt, "未找到可用的更新信息"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        serveFeed(c.document);
        auto checker = makeChecker(c.running);
        check(*checker);
        EXPECT_EQ(checker->error(), c.error);
        EXPECT_EQ(checker->latestVersion(), c.latest);
        EXPECT_EQ(checker->updateAvailable(), c.available);
        EXPECT_EQ(checker->releaseNotes(), c.notes);
        EXPECT_TRUE(checker->lastCheckDate());
    }
}

// A failed check sets the network error and clears updateAvailable, but keeps latestVersion. The
// check date is stamped both on the checker and in the defaults.
TEST_F(UpdateCheckerTest, FailuresStampTheDateAndKeepEarlierResults) {
    serveFeed(feed(item("2.0", "<enclosure url=\"https://example.com/k.zip\"/>")));
    auto checker = makeChecker("1.0");
    check(*checker);
    EXPECT_TRUE(checker->updateAvailable());
    EXPECT_EQ(checker->downloadURL(), "https://example.com/k.zip");

    serve({404, "missing", false});
    main_.virtualTime().advance(seconds(10));
    check(*checker);
    EXPECT_EQ(checker->error(), "网络请求失败");
    EXPECT_FALSE(checker->updateAvailable());
    EXPECT_EQ(checker->latestVersion(), "2.0");
    EXPECT_EQ(checker->lastCheckDate(), main_.wallNow());
    EXPECT_EQ(defaults_->object(UpdateChecker::kLastCheckDateKey)->asDate(), main_.wallNow());

    // A body past the bound is refused before it is read whole.
    serve({200, QByteArray(UpdateFeedFetcher::kMaxBodyBytes + 1, ' '), false});
    check(*checker);
    EXPECT_EQ(checker->error(), "网络请求失败");
}

// A file: enclosure is not published as the download URL, and opening the download page does
// nothing. A later check on the same checker with an https link opens that link.
TEST_F(UpdateCheckerTest, OnlyWebAddressesArePublishedAndOpened) {
    serveFeed(feed(item("2.0", "<enclosure url=\"file:///Applications/Evil.app\"/>")));
    auto checker = makeChecker("1.0");
    check(*checker);
    EXPECT_EQ(checker->latestVersion(), "2.0");
    EXPECT_EQ(checker->downloadURL(), std::nullopt);
    checker->openDownloadPage();
    EXPECT_TRUE(opened_.empty());

    serveFeed(feed(item("2.0", "<link>https://kelvara.app/releases</link>")));
    check(*checker);
    checker->openDownloadPage();
    EXPECT_EQ(opened_, std::vector<std::string>{"https://kelvara.app/releases"});
}

// The time-out runs on the virtual clock. The callback gets the time-out message at
// kRequestTimeout, but isChecking drops only once the tasks queued after it have run.
TEST_F(UpdateCheckerTest, AStalledServerEndsInTheTimeOut) {
    serve({200, {}, true});
    auto checker = makeChecker();
    bool done = false;
    checker->checkForUpdates([&] { done = true; });
    main_.virtualTime().advance(seconds(UpdateChecker::kRequestTimeout - 1));
    EXPECT_TRUE(checker->isChecking());
    main_.virtualTime().advance(seconds(1));
    EXPECT_TRUE(done);
    EXPECT_EQ(checker->error(), "检查更新失败：请求超时");
    main_.virtualTime().runUntilIdle();
    EXPECT_FALSE(checker->isChecking());
}

// The second reply is served only after the first request has reached the server, so the first
// stays stalled. The second check finishes and sets the version while the first still holds
// isChecking. The next 30 s bring the first to its time-out.
TEST_F(UpdateCheckerTest, OverlappingChecksKeepCheckingUntilTheLastEnds) {
    serve({200, {}, true});
    auto checker = makeChecker();
    int done = 0;
    checker->checkForUpdates([&] { ++done; });
    ASSERT_TRUE(waitForRequests(1));  // the first is stalled before the second starts
    main_.virtualTime().advance(seconds(30));
    serveFeed(feed(item("2.0")));
    checker->checkForUpdates([&] { ++done; });
    ASSERT_TRUE(main_.runUntil([&] { return done == 1; }));
    main_.virtualTime().runUntilIdle();
    EXPECT_EQ(checker->latestVersion(), "2.0");
    EXPECT_TRUE(checker->isChecking());  // the stalled first one still runs
    main_.virtualTime().advance(seconds(30));
    EXPECT_EQ(done, 2);
    main_.virtualTime().runUntilIdle();
    EXPECT_FALSE(checker->isChecking());
}

// Without the extra CA the TLS connection fails, and rfind(prefix, 0) == 0 checks that the message
// starts with the check-failed prefix. An http site gives no feed URL, which yields the
// not-configured message.
TEST_F(UpdateCheckerTest, TransportFailuresAndNoFeed) {
    serveFeed(feed(item("2.0")));
    auto untrusted = makeChecker("1.0", false);
    check(*untrusted);
    ASSERT_TRUE(untrusted->error());
    EXPECT_EQ(untrusted->error()->rfind("检查更新失败：", 0), 0u) << *untrusted->error();
    EXPECT_EQ(untrusted->latestVersion(), std::nullopt);

    UpdateCheckerEnvironment env;
    env.defaults = defaults_;
    UpdateChecker unconfigured(main_, UpdateFeedAddress::feedURL("http://kelvara.app"), true, 86400, std::move(env));
    check(unconfigured);
    EXPECT_EQ(unconfigured.error(), "未配置更新源地址");
}

// A stored date in the future counts as due, and so does one exactly a day old. isChecking right
// after the call shows whether a fetch started. The defaults are cleared for each case so that
// earlier stamps do not carry over.
TEST_F(UpdateCheckerTest, AutomaticCheckRunsOnlyWhenDue) {
    serveFeed(feed(item("2.0")));
    struct Case {
        const char* name;
        bool automatic;
        std::optional<double> lastCheckAgo;  // negative: in the future
        bool fetches;
    };
    const Case table[] = {
        {"off", false, std::nullopt, false},
        {"an hour ago", true, 3600, false},
        {"never", true, std::nullopt, true},
        {"a day ago", true, 86400, true},
        {"in the future", true, -3600, true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        defaults_->values.clear();
        if (c.lastCheckAgo) {
            defaults_->set(UpdateChecker::kLastCheckDateKey,
                           platform::PropertyValue::date(main_.wallNow() - std::chrono::duration_cast<WallTime::duration>(
                                                                               seconds(*c.lastCheckAgo))));
        }
        auto checker = makeChecker("1.0");
        checker->automaticallyChecksForUpdates = c.automatic;
        bool done = false;
        checker->checkForUpdatesIfNeeded([&] { done = true; });
        EXPECT_EQ(checker->isChecking(), c.fetches);
        ASSERT_TRUE(main_.runUntil([&] { return done && !checker->isChecking(); }));
        EXPECT_EQ(checker->latestVersion().has_value(), c.fetches);
    }
}

}  // namespace
}  // namespace kelvara::app
