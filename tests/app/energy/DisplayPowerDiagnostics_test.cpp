/*
 * These tests cover DisplayPowerReader::snapshot and DisplayPowerDiagnosticsModel. The snapshot
 * call lists the active displays from a platform Displays source, puts the main display first and
 * the rest in ascending id order, and records the SMC candidate keys. The model turns such a
 * snapshot into view content. It runs its read function on a work executor and posts the result
 * back to the main executor, so the tests drive both ManualExecutors by hand to finish a refresh.
 * The lifetime tests check two cases: a result still queued after the model is destroyed, and a
 * read still running on a real thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/energy/DisplayPowerDiagnosticsModel.h"
#include "app/energy/DisplayPowerReader.h"
#include "base/ManualExecutor.h"
#include "platform/sim/InProcessDisplays.h"
#include "platform/sim/InProcessIOKit.h"
#include "platform/sim/InProcessSystemInfo.h"
#include "sim/Machine.h"

namespace kelvara::app {
namespace {

// A display plugged in between the count and the listing: the second call
// reports more displays than there was room for.
class GrowingDisplays final : public platform::Displays {
public:
    // A null list asks only for the count, so the reader sizes a one-slot buffer. The second call
    // fills only slot 0 with id 4 but claims 2, so the reader must cap the count at the room it
    // made.
    int getActiveDisplayList(std::uint32_t max, std::uint32_t* list, std::uint32_t* count) override {
        if (!list) {
            *count = 1;
            return kSuccess;
        }
        if (max >= 1) list[0] = 4;
        *count = 2;
        return kSuccess;
    }
    // Every id reports as both built-in and main, so the single listed display is both.
    bool isBuiltin(std::uint32_t) override { return true; }
    bool isMain(std::uint32_t) override { return true; }
};

class DisplayPowerReaderTest : public ::testing::Test {
protected:
    // Members are built in declaration order: iokit and info take machine, and smc takes both, so
    // machine must stay declared before them.
    DisplayPowerReaderTest() : iokit(machine, false), info(machine), smc(iokit, info), displays(machine) {}

    // Each call takes a fresh snapshot of the current simulated machine, stamped by the manual
    // clock.
    DisplayPowerDiagnosticSnapshot read() { return DisplayPowerReader::snapshot(clock, &displays, &smc); }

    sim::Machine machine;
    platform::sim::InProcessIOKit iokit;
    platform::sim::InProcessSystemInfo info;
    SMCInventoryReader smc;
    platform::sim::InProcessDisplays displays;
    ManualClock clock;
};

TEST_F(DisplayPowerReaderTest, MainDisplayFirstThenAscendingIds) {
    // The machine already holds display 1, which takes ordinal 1 and the built-in title. The added
    // ids 5 and 3 come out as 3 then 5, with ordinals 2 and 3.
    machine.displays().add({5, false, false});
    machine.displays().add({3, false, false});
    auto s = read();
    ASSERT_EQ(s.displays.size(), 3u);
    std::vector<std::string> titles;
    for (const auto& d : s.displays) titles.push_back(std::to_string(d.id) + " " + d.title());
    EXPECT_EQ(titles, (std::vector<std::string>{"1 显示器 1（内置）", "3 显示器 2（外接）", "5 显示器 3（外接）"}));
    EXPECT_FALSE(s.topologyError);
    // The timestamp is the clock's wall time, so with a manual clock it matches wallNow exactly.
    EXPECT_EQ(s.sampledAt, clock.wallNow());

    // A main display with a higher id still comes first.
    machine.displays().add({7, false, true});
    s = read();
    // Ordinals follow sorted position: id 7 gets ordinal 1, and the old first display, id 1, drops
    // to index 1.
    EXPECT_EQ(s.displays[0].id, 7u);
    EXPECT_EQ(s.displays[0].ordinal, 1);
    EXPECT_EQ(s.displays[1].id, 1u);
}

TEST_F(DisplayPowerReaderTest, CandidatesInProbeOrderAndTopologyFailure) {
    // Even with no displays listed, all four candidate keys are still probed, in a fixed order.
    // The last one is absent in the simulated SMC and maps to the absent-key text.
    machine.displays().setTopologyError(true);
    auto s = read();
    EXPECT_TRUE(s.topologyError);
    EXPECT_TRUE(s.displays.empty());
    ASSERT_EQ(s.candidates.size(), 4u);
    std::vector<std::string> keys;
    for (const auto& c : s.candidates) keys.push_back(c.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"PDBR", "PBwo", "PZD1", "PBLR"}));
    EXPECT_EQ(s.candidates[3].status, SMCCapabilityStatus::keyAbsent);
    EXPECT_EQ(DisplayPowerDiagnosticsModel::valueText(s.candidates[3]), "键未提供");
}

TEST_F(DisplayPowerReaderTest, KeepsNoMoreDisplaysThanItMadeRoomFor) {
    GrowingDisplays growing;
    // The first call sized room for one display. Only list[0], id 4, is kept, although the second
    // call reports two.
    auto s = DisplayPowerReader::snapshot(clock, &growing, &smc);
    ASSERT_EQ(s.displays.size(), 1u);
    EXPECT_EQ(s.displays[0].id, 4u);
}

TEST(DisplayPowerDiagnosticsModelTest, ValueTexts) {
    SMCKeyMetadata m;
    // A decoded value wins and is shown with four decimals plus a fixed suffix. Once it is reset,
    // the status alone picks one text per case.
    m.decodedValue = 0.25;
    EXPECT_EQ(DisplayPowerDiagnosticsModel::valueText(m), "0.2500（归属未验证）");
    m.decodedValue.reset();
    struct Case {
        SMCCapabilityStatus status;
        const char* text;
    };
    for (auto c : {Case{SMCCapabilityStatus::keyAbsent, "键未提供"}, Case{SMCCapabilityStatus::permissionDenied, "读取权限不足"},
                   Case{SMCCapabilityStatus::unsupportedType, "类型暂不支持"}, Case{SMCCapabilityStatus::readError, "暂不可读"}}) {
        m.status = c.status;
        EXPECT_EQ(DisplayPowerDiagnosticsModel::valueText(m), c.text);
    }
}

TEST(DisplayPowerDiagnosticsModelTest, RefreshOneAtATime) {
    ManualExecutor main;
    ManualExecutor work;
    int reads = 0;
    DisplayPowerDiagnosticSnapshot snapshot;
    snapshot.displays = {{1, 1, true}, {3, 2, false}};
    // The lambda captures snapshot by reference, so edits made before a later refresh show up in
    // the next read.
    DisplayPowerDiagnosticsModel model(main, [&] {
        ++reads;
        return snapshot;
    }, &work);
    auto c = model.content();
    EXPECT_EQ(c.intro, "被动检测显示器及候选来源，不调整亮度。");
    EXPECT_EQ(c.buttonTitle, "只读刷新");
    EXPECT_FALSE(c.hasCandidateGroup);

    model.refresh();
    // The refresh while loading is dropped: reads stays at 1 after both executors drain.
    model.refresh();  // while loading: nothing
    c = model.content();
    EXPECT_EQ(c.buttonTitle, "读取中…");
    EXPECT_FALSE(c.buttonEnabled);
    // The work executor runs the read, and the main executor applies its result. Both must drain
    // before the content changes.
    work.runUntilIdle();
    main.runUntilIdle();
    EXPECT_EQ(reads, 1);
    c = model.content();
    EXPECT_TRUE(c.buttonEnabled);
    // The intro shows only before the first result arrives.
    EXPECT_FALSE(c.intro);
    ASSERT_EQ(c.displays.size(), 2u);
    // The entry whose third field is true gets the laptop symbol and the backlight note. The other
    // gets the display symbol and the display-link note.
    EXPECT_EQ(c.displays[0].symbol, "laptopcomputer");
    EXPECT_EQ(c.displays[0].note, "尚未验证独立的屏幕/背光功率来源。");
    EXPECT_EQ(c.displays[1].symbol, "display");
    EXPECT_EQ(c.displays[1].note, "主机显示链路不等于外接屏自身的耗电。");
    EXPECT_FALSE(c.noDisplays);
    EXPECT_TRUE(c.hasCandidateGroup);
    EXPECT_FALSE(c.expanded);

    // No displays and no error: only the empty line above the candidates.
    snapshot.displays.clear();
    model.refresh();
    work.runUntilIdle();
    main.runUntilIdle();
    c = model.content();
    // An empty display list with no topology error yields only the no-displays line.
    EXPECT_EQ(c.noDisplays, "暂无活动显示器。");
    EXPECT_FALSE(c.topologyError);
}

TEST(DisplayPowerDiagnosticsModelTest, ALateResultTouchesNothing) {
    ManualExecutor main;
    ManualExecutor work;
    auto model = std::make_unique<DisplayPowerDiagnosticsModel>(main, [] { return DisplayPowerDiagnosticSnapshot{}; }, &work);
    model->refresh();
    work.runUntilIdle();
    // The result is already queued on main; running main afterwards must not touch the destroyed
    // model.
    model.reset();
    main.runUntilIdle();  // the result finds the model gone (ASan would catch a touch)
    SUCCEED();
}

// On the real utility thread: the read uses the main executor and the
// platform, which the caller destroys right after the view.
TEST(DisplayPowerDiagnosticsModelTest, AReadStillRunningEndsBeforeTheModel) {
    // No work executor is passed here, so the read runs on the model's own thread.
    ManualExecutor main;
    std::promise<void> started;
    std::promise<void> release;
    std::atomic<bool> finished = false;
    // The future is made a shared_future so the lambda stays copyable; a plain future is
    // move-only.
    auto model = std::make_unique<DisplayPowerDiagnosticsModel>(main, [&, go = release.get_future().share()] {
        started.set_value();
        go.wait();
        finished = true;
        return DisplayPowerDiagnosticSnapshot{};
    });
    model->refresh();
    started.get_future().wait();
    // The release comes from another thread started before reset. reset blocks until the read
    // finishes, so finished must already be true when it returns.
    std::thread releaser([&] { release.set_value(); });
    model.reset();
    EXPECT_TRUE(finished);
    releaser.join();
}

}  // namespace
}  // namespace kelvara::app
