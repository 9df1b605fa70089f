/*
 * Tests the remote notification center against the simulator daemon. Authorisation and posted
 * notices are held by the daemon, so two center objects see one permission. The daemon's `notices`
 * tool lists every post in order, with replaced ones marked. The local Center helper owns a
 * ManualExecutor that the center is given for its callbacks; each helper call drains that queue
 * before returning, so its answer is ready when the call returns. A final test shows that, with no
 * daemon, the permission reads as undecided and a request is refused rather than left unanswered.
 */
#include "platform/sim/RemoteUserNotifications.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/ManualExecutor.h"
#include "sim/SimdTestDaemon.h"

using namespace kelvara;
using namespace kelvara::platform;
using kelvara::platform::sim::RemoteLink;
using kelvara::platform::sim::RemoteUserNotifications;
using kelvara::sim::testing::SimdTestDaemon;
using nlohmann::json;

namespace {

struct Center {
    // Each Center opens its own link, so two of them behave like two processes.
    explicit Center(const std::filesystem::path& root) : center(RemoteLink::create(root), &queue) {}

    // The callback writes out only when the queue runs. Ephemeral is returned only if no answer
    // came, and in that case the EXPECT above has already failed.
    NotificationAuthorizationStatus status() {
        std::optional<NotificationAuthorizationStatus> out;
        center.getAuthorizationStatus([&](NotificationAuthorizationStatus s) { out = s; });
        queue.runUntilIdle();
        EXPECT_TRUE(out.has_value());
        return out.value_or(NotificationAuthorizationStatus::Ephemeral);
    }
    // nullopt means the callback never ran. A refused request comes back as false, as the
    // daemon-less test shows.
    std::optional<bool> request() {
        std::optional<bool> granted;
        center.requestAuthorization(true, true, [&](bool g, std::optional<std::string>) { granted = g; });
        queue.runUntilIdle();
        return granted;
    }
    // The queue is drained so the daemon holds the notice before the test's next step.
    void post(const std::string& identifier, const std::string& title, const std::string& body) {
        center.add({identifier, {title, body, true}});
        queue.runUntilIdle();
    }

    // The center receives &queue in its constructor. Declaring queue first means it is built
    // before the center and destroyed after it.
    ManualExecutor queue;
    RemoteUserNotifications center;
};

}  // namespace

// Two centers stand for two processes: the permission and the notices are
// the machine's, and the daemon lists every post, a replaced one marked.
TEST(RemoteUserNotifications, PostsAreListedByTheDaemonAndReplacedByIdentifier) {
    SimdTestDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << daemon.startupLog();
    Center app(daemon.root());
    Center other(daemon.root());
    // A fresh daemon starts with no permission decision and no notices.
    EXPECT_EQ(daemon.tool({"notices"}).out, "permission: not determined\nno notices posted\n");

    EXPECT_EQ(app.status(), NotificationAuthorizationStatus::NotDetermined);
    // The grant made through app is then read through other, so the permission belongs to the
    // daemon, not to either object.
    EXPECT_EQ(app.request(), std::optional<bool>(true));
    EXPECT_EQ(other.status(), NotificationAuthorizationStatus::Authorized);

    app.post("discharge-info", "放电模式", "已开始主动放电");
    app.post("topup-unplugged", "无法充满", "当前未连接电源。");
    // This uses the same identifier as the first post but comes from the other center, so
    // replacement by identifier works across processes.
    other.post("discharge-info", "放电模式", "放电模式已结束，恢复正常充电策略。");

    auto listed = daemon.tool({"notices", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    json out = json::parse(listed.out);
    EXPECT_EQ(out["permission"], "authorized");
    const json& posted = out["posted"];
    // There are three entries, not two: a replaced notice stays in the list and is marked as not
    // shown.
    ASSERT_EQ(posted.size(), 3u);
    struct Expected {
        const char* identifier;
        const char* body;
        bool shown;
    };
    const Expected expected[] = {{"discharge-info", "已开始主动放电", false},
                                 {"topup-unplugged", "当前未连接电源。", true},
                                 {"discharge-info", "放电模式已结束，恢复正常充电策略。", true}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(posted[i]["identifier"], expected[i].identifier);
        EXPECT_EQ(posted[i]["body"], expected[i].body);
        EXPECT_EQ(posted[i]["shown"], expected[i].shown);
        EXPECT_EQ(posted[i]["sound"], true);
        EXPECT_GT(posted[i]["time"].get<double>(), 0);
    }
    // Times are compared only for order: the first discharge-info is no later than its
    // replacement.
    EXPECT_LE(posted[0]["time"].get<double>(), posted[2]["time"].get<double>());

    auto text = daemon.tool({"notices"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("permission: authorized"), std::string::npos) << text.out;
    // In the text form, a replaced entry carries " (replaced)" and keeps its own title and body
    // indented beneath it; here that is the first body.
    EXPECT_NE(text.out.find("discharge-info (replaced)\n    放电模式\n    已开始主动放电\n"), std::string::npos) << text.out;
    // topup-unplugged was posted once, so it carries no mark.
    EXPECT_EQ(text.out.find("topup-unplugged (replaced)"), std::string::npos) << text.out;
}

// Without a daemon the permission reads as undecided and a post goes nowhere,
// without a crash or a hang.
TEST(RemoteUserNotifications, WithoutADaemonThePermissionIsUndecided) {
    // A temporary root with no daemon running in it.
    kelvara::sim::testing::TempRoot empty;
    Center app(empty.path());
    EXPECT_EQ(app.status(), NotificationAuthorizationStatus::NotDetermined);
    // The callback still fires, with false, rather than never being called.
    EXPECT_EQ(app.request(), std::optional<bool>(false));
    // Only that post returns is checked: it must neither crash nor block.
    app.post("debug-saved", "调试文件已保存", "/tmp/x");
}
