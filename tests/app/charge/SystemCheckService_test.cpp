/*
 * Tests the system-check service at three levels. The static item builders turn raw detection
 * results into a status and description. SystemCheckResult folds the items into one warning
 * summary. The service runs a check on a serial background queue and publishes the result back on
 * main. Two ManualExecutors stand in for the main and background threads, and finishBackground
 * drains them in that order. A fake workspace supplies the running applications and records opened
 * URLs.
 */
#include "app/charge/SystemCheckService.h"

#include <gtest/gtest.h>

#include "base/ManualExecutor.h"

using namespace kelvara;
using namespace kelvara::app;

namespace {

using Status = SystemCheckStatus;

// Always reports success when opening a URL and keeps each URL in order. Returns whatever list a
// test put in running.
struct FakeWorkspace final : platform::Workspace {
    std::vector<platform::RunningApplication> running;
    std::vector<std::string> opened;
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<platform::RunningApplication> runningApplications() override { return running; }
};

// No detection result gives uncertain. Ownership always gives disabled, with the percentage only
// when one was read. Without ownership, the detection's first flag alone picks enabled or
// disabled, and the description falls back to fixed text when no percentage is known.
TEST(SystemCheckItems, ChargeLimitTable) {
    struct Case {
        std::optional<ChargeLimitDetectionResult> found;
        bool owned;
        std::string description;
        Status status;
    };
    const Case cases[] = {
        {std::nullopt, false, "系统级充电上限设置", Status::uncertain},
        {ChargeLimitDetectionResult{true, 80, {}, "powerd"}, true, "已由 Kelvara 接管（当前 80%）", Status::disabled},
        {ChargeLimitDetectionResult{true, std::nullopt, {}, "powerd"}, true, "已由 Kelvara 接管", Status::disabled},
        {ChargeLimitDetectionResult{true, 85, {}, "powerd"}, false, "当前系统充电上限 85%", Status::enabled},
        {ChargeLimitDetectionResult{false, 100, {}, "powerd"}, false, "当前系统充电上限 100%", Status::disabled},
        {ChargeLimitDetectionResult{true, std::nullopt, {}, "powerd"}, false, "系统设置了低于 100% 的充电上限",
         Status::enabled},
        {ChargeLimitDetectionResult{false, std::nullopt, {}, "powerd"}, false, "充电上限为 100%（无限制）",
         Status::disabled},
    };
    // Title and impact text are the same in every row, and this item never carries a summary.
    for (const auto& c : cases) {
        auto item = SystemCheckService::checkSystemChargeLimit(c.found, c.owned);
        EXPECT_EQ(item.title, "充电上限");
        EXPECT_EQ(item.description, c.description);
        EXPECT_EQ(item.status, c.status) << c.description;
        EXPECT_EQ(item.impactDescription, "系统充电上限低于 100% 会与 Kelvara 的充电限制冲突");
        EXPECT_FALSE(item.summaryText);
    }
}

// An optimised-charging result maps its flag straight to the status, and a missing one gives
// uncertain. Only an application whose bundle identifier equals the constant counts as a
// conflicting manager.
TEST(SystemCheckItems, OptimisedChargingAndOtherManagers) {
    EXPECT_EQ(SystemCheckService::checkOptimizedBatteryCharging(std::nullopt).status, Status::uncertain);
    EXPECT_EQ(SystemCheckService::checkOptimizedBatteryCharging(OptimizedChargingDetectionResult{true, "x"}).status,
              Status::enabled);
    EXPECT_EQ(SystemCheckService::checkOptimizedBatteryCharging(OptimizedChargingDetectionResult{false, "x"}).status,
              Status::disabled);

    // The aggregate fields, as used here, are pid, bundle identifier, path and name.
    auto none = SystemCheckService::checkConflictingChargeManagers({{1, "com.example.other", "", "Other"}});
    EXPECT_EQ(none.status, Status::disabled);
    EXPECT_EQ(none.description, "未检测到冲突的充电管理工具");
    EXPECT_FALSE(none.summaryText);
    auto found =
        SystemCheckService::checkConflictingChargeManagers({{2, SystemCheckService::kStavioBundleIdentifier, "", "S"}});
    EXPECT_EQ(found.status, Status::enabled);
    EXPECT_EQ(found.description, "检测到 Stavio 等充电管理工具正在运行");
    EXPECT_EQ(found.summaryText, "检测到其他充电管理工具正在运行，可能与本应用争抢充电控制");
}

// Only enabled items count. A summary on a disabled item is ignored, and so is an uncertain
// status. A single enabled item that has a summary shows that summary. Otherwise the enabled
// titles are joined inside the bracketed form.
TEST(SystemCheckItems, WarningSummaryForms) {
    auto item = [](std::string title, Status status, std::optional<std::string> summary = std::nullopt) {
        return SystemCheckItem{title, "", status, "", summary};
    };
    SystemCheckResult none{{item("充电上限", Status::disabled), item("优化电池充电", Status::uncertain),
                            item("其他充电管理工具", Status::disabled, "x")}};
    EXPECT_FALSE(none.hasWarnings());
    EXPECT_EQ(none.warningSummary(), "");
    SystemCheckResult manager{{item("充电上限", Status::disabled), item("优化电池充电", Status::disabled),
                               item("其他充电管理工具", Status::enabled, "它的摘要")}};
    EXPECT_EQ(manager.warningSummary(), "它的摘要");
    SystemCheckResult limit{{item("充电上限", Status::enabled), item("优化电池充电", Status::disabled)}};
    EXPECT_EQ(limit.warningSummary(), "「充电上限」已开启，可能影响充电控制");
    SystemCheckResult two{{item("充电上限", Status::enabled), item("优化电池充电", Status::enabled),
                           item("其他充电管理工具", Status::disabled, "x")}};
    EXPECT_TRUE(two.hasWarnings());
    EXPECT_EQ(two.warningSummary(), "「充电上限、优化电池充电」已开启，可能影响充电控制");
    // The text must match a known word. An unknown one gives nullopt rather than a default status.
    EXPECT_EQ(systemCheckStatusFromText("开启"), Status::enabled);
    EXPECT_EQ(systemCheckStatusFromText("open"), std::nullopt);
}

// The default limit detection reports 80% with the first flag set, so without ownership the limit
// item comes out enabled.
struct SystemCheckTest : ::testing::Test {
    ManualExecutor main;
    ManualExecutor background;
    SerialQueue queue{"system-check", background};
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::optional<ChargeLimitDetectionResult> limit = ChargeLimitDetectionResult{true, 80, {}, "powerd"};
    int limitReads = 0;
    std::unique_ptr<SystemCheckService> service;

    // The detector reads limit at call time, not at make(), and counts each call. The
    // optimised-charging detector always returns nothing, so that item stays uncertain.
    void make() {
        SystemCheckDependencies d;
        d.detectChargeLimit = [this] {
            ++limitReads;
            return limit;
        };
        d.detectOptimizedCharging = [] { return std::optional<OptimizedChargingDetectionResult>(); };
        d.workspace = workspace;
        service = std::make_unique<SystemCheckService>(main, queue, std::move(d));
    }
    // Background first, then main, because a result computed on the queue is handed back to main
    // to be published.
    void finishBackground() {
        background.runUntilIdle();
        main.runUntilIdle();
    }
};

// Constructing the service already runs a check. The ownership provider is called once,
// synchronously, inside performCheck. The value it returned then decides the item even though it
// changes before the background work runs.
TEST_F(SystemCheckTest, OwnershipIsReadOnTheMainThreadWhenTheCheckStarts) {
    make();
    finishBackground();
    ASSERT_TRUE(service->checkResult());
    EXPECT_EQ(service->checkResult()->items[0].status, Status::enabled);  // no provider yet: foreign

    bool owned = true;
    int reads = 0;
    service->nativeLimitOwnershipProvider = [&] {
        ++reads;
        return owned;
    };
    service->performCheck();
    EXPECT_EQ(reads, 1);  // before any background work ran
    owned = false;        // a change afterwards does not reach this check
    finishBackground();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(service->checkResult()->items[0].description, "已由 Kelvara 接管（当前 80%）");
    EXPECT_FALSE(service->checkResult()->hasWarnings());
    EXPECT_EQ(service->checkResult()->items.size(), 3u);
}

TEST_F(SystemCheckTest, OnlyTheNewestCheckPublishesAndTheTimeOutClearsChecking) {
    make();
    EXPECT_TRUE(service->isChecking());
    workspace->running = {{7, SystemCheckService::kStavioBundleIdentifier, "/Applications/Stavio.app", "Stavio"}};
    service->performCheck();
    int published = 0;
    auto token = service->checkResult.subscribe([&](const auto& result) { published += result ? 1 : 0; });
    finishBackground();
    EXPECT_EQ(published, 1);
    // Both the limit (80%, not owned) and the conflicting manager are enabled, so the joined-title
    // form is used rather than the manager's own summary.
    EXPECT_EQ(service->checkResult()->warningSummary(), "「充电上限、其他充电管理工具」已开启，可能影响充电控制");
    EXPECT_FALSE(service->isChecking());

    service->performCheck();  // the background never gets to it in time
    main.advance(seconds(4.9));
    EXPECT_TRUE(service->isChecking());
    main.advance(seconds(0.1));
    EXPECT_FALSE(service->isChecking());
    finishBackground();  // still published, being the newest
    EXPECT_EQ(published, 2);
}

// The pane is opened through the workspace, not by any other route.
TEST_F(SystemCheckTest, OpensTheBatteryPane) {
    make();
    service->openSystemBatterySettings();
    EXPECT_EQ(workspace->opened,
              std::vector<std::string>{"x-apple.systempreferences:com.apple.Battery-Settings.extension"});
}

}  // namespace
