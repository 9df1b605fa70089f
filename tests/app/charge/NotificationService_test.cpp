/*
 * Tests the notification service against an in-process notification center. It checks each
 * notice's identifier, title, body and sound, and that posting depends on the authorization
 * status. It also checks that a second notice with the same identifier replaces the delivered one
 * while both count as posted, and that permission is requested only while undecided.
 */
#include "app/charge/NotificationService.h"

#include <gtest/gtest.h>

#include "platform/sim/InProcessUserNotifications.h"

using namespace kelvara;
using namespace kelvara::app;
using platform::NotificationAuthorizationStatus;

namespace {

struct Notices : ::testing::Test {
    std::shared_ptr<platform::sim::InProcessUserNotifications> center =
        std::make_shared<platform::sim::InProcessUserNotifications>();
    NotificationService service{center};
};

TEST_F(Notices, EachNoticeHasItsTextsAndIdentifier) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    struct Case {
        std::function<void()> post;
        const char* identifier;
        const char* title;
        const char* body;
    };
    // Each call posts under a fixed identifier. dischargeCompleted puts the given limit, 80, into
    // its body, and the export and debug notices use the file path as the body.
    const Case cases[] = {
        {[&] { service.topUpWhileUnplugged(); }, "topup-unplugged", "无法充满",
         "当前未连接电源。连接电源后才能充电至 100%。"},
        {[&] { service.topUpWhileCalibration(); }, "topup-calibration", "校准进行中",
         "电池校准正在运行，「充满」会被跳过。校准完成后再使用。"},
        {[&] { service.dischargeWhileUnplugged(); }, "discharge-unplugged", "无法开始放电",
         "当前未连接电源，电池已在自行放电。连接电源后再使用放电模式。"},
        {[&] { service.dischargeCompleted(80); }, "discharge-completed", "放电完成",
         "已放电至 80% 充电上限，已切换为直通供电：电源直接供电，电池不充电也不放电。"},
        {[&] { service.dischargeInfo(true); }, "discharge-info", "放电模式",
         "已开始主动放电，电池将放电至设定的充电上限，到达后自动转入直通供电。"},
        {[&] { service.settingsExported("/tmp/a.json"); }, "settings-exported", "设置文件已导出", "/tmp/a.json"},
        {[&] { service.debugInfoSaved("/tmp/d.txt"); }, "debug-saved", "调试文件已保存", "/tmp/d.txt"},
        {[&] { service.helperInstallSuccess(); }, "helper-install-success", "特权辅助工具",
         "特权辅助工具安装成功，放电与充电控制已就绪。"},
    };
    for (const auto& c : cases) {
        // Labels any failure in this iteration with the notice's identifier.
        SCOPED_TRACE(c.identifier);
        c.post();
        auto posted = center->posted();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().identifier, c.identifier);
        EXPECT_EQ(posted.back().content.title, c.title);
        EXPECT_EQ(posted.back().content.body, c.body);
        EXPECT_TRUE(posted.back().content.defaultSound);
    }
}

TEST_F(Notices, OnlyAuthorisedOrProvisionalPermissionPosts) {
    // Only Authorized and Provisional let a notice through; NotDetermined, Denied and Ephemeral
    // post nothing.
    const std::pair<NotificationAuthorizationStatus, bool> cases[] = {
        {NotificationAuthorizationStatus::NotDetermined, false},
        {NotificationAuthorizationStatus::Denied, false},
        {NotificationAuthorizationStatus::Ephemeral, false},
        {NotificationAuthorizationStatus::Authorized, true},
        {NotificationAuthorizationStatus::Provisional, true},
    };
    for (auto [status, posts] : cases) {
        // The count before each case is needed because posted() accumulates across iterations.
        auto before = center->posted().size();
        center->setAuthorizationStatus(status);
        service.dischargeWhileUnplugged();
        EXPECT_EQ(center->posted().size(), before + (posts ? 1 : 0)) << static_cast<int>(status);
    }
}

TEST_F(Notices, ASecondNoticeOfAKindReplacesTheFirst) {
    center->setAuthorizationStatus(NotificationAuthorizationStatus::Authorized);
    service.dischargeInfo(true);
    // The false variant posts the mode-ended body under the same identifier.
    service.dischargeInfo(false);
    auto shown = center->delivered();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.at("discharge-info").content.body, "放电模式已结束，恢复正常充电策略。");
    // delivered() is keyed by identifier and holds only the latest notice, while posted() keeps
    // both.
    EXPECT_EQ(center->posted().size(), 2u);
}

TEST_F(Notices, PermissionIsAskedOnlyWhileUndecided) {
    // The center refuses, so the first request turns the status to Denied; the second call sees a
    // decided status and asks nothing.
    center->setGrantsRequests(false);
    service.requestAuthorizationIfNeeded();
    EXPECT_EQ(center->authorizationRequests(), 1);
    EXPECT_EQ(center->authorizationStatus(), NotificationAuthorizationStatus::Denied);
    service.requestAuthorizationIfNeeded();
    EXPECT_EQ(center->authorizationRequests(), 1);
}

}  // namespace
