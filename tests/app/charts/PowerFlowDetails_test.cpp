/*
 * These tests check the text behind the power-flow details panel, the per-channel breakdown, and
 * where the panel sits on screen. Snapshots come from flowfixture, are wrapped in
 * PowerFlowComponents, and are turned into rows, counts and notes by PowerFlowDetailsContent::of.
 * PowerChannelBreakdown groups channel readings by category and summarizes each group, taking into
 * account how long ago each sample was taken. placePowerFlowDetails puts a panel of a given size
 * beside the window hosting the diagram, within the screen's usable area.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/charts/PowerChannelBreakdown.h"
#include "app/charts/PowerFlowDetailsContent.h"
#include "app/charts/PowerFlowDetailsPlacement.h"
#include "app/charts/PowerFlowFixture.h"

namespace kelvara::app {
namespace {

using namespace flowfixture;

// Joins each row's name, symbol and watts into one string, so a whole list can be compared in one
// step.
std::vector<std::string> names(const std::vector<PowerFlowDetailRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name + " " + r.symbol + " " + r.watts);
    return out;
}

TEST(PowerFlowDetailsTest, SectionsRowsAndNotes) {
    // Adapter charging the battery, an estimated breakdown with tiny outputs.
    auto s = withBreakdown(live(true, false, 30, 0.11, 0.2), 0.004, 0.096, 0, 0.1, true);
    auto c = PowerFlowDetailsContent::of(PowerFlowComponents(s, true));
    EXPECT_EQ(c.inputsCount, "1路");
    EXPECT_EQ(names(c.inputs), (std::vector<std::string>{"电源适配器 powerplug.fill 30 W"}));
    // The battery takes 0.11 W, which is above 0.1 W, so a charging figure appears, with two
    // decimals. Whole figures such as 30 W print without decimals.
    EXPECT_EQ(c.chargingWatts, "0.11 W");
    // Every output listed; none counted above 0.1 W but the fallback `other`.
    EXPECT_EQ(c.outputsCount, "1路");
    // 0.004 W shows as "<0.01 W" and 0.096 W rounds up to 0.10 W. A 0 W USB reading is still
    // listed, as a real measurement.
    EXPECT_EQ(names(c.outputs), (std::vector<std::string>{"SoC cpu <0.01 W", "显示相关（估算） display 0.10 W",
                                                           "USB / 外设 cable.connector 0.00 W",
                                                           "未归类余额 ellipsis 0.10 W"}));
    EXPECT_FALSE(c.usbUnavailable) << "0 W is a figure";
    EXPECT_EQ(c.closingNote.rfind("“其他”是未归类余额", 0), 0u);

    // Exactly 0.1 W into the battery: no charging row; no load: "— W".
    s = live(true, false, 30, 0.1, 0);
    s.systemLoadPower = std::nan("");
    c = PowerFlowDetailsContent::of(PowerFlowComponents(s, true));
    EXPECT_FALSE(c.chargingWatts);
    EXPECT_EQ(c.loadWatts, "— W");
    // Without a breakdown the USB figure is unavailable, and the closing note explains that only
    // the whole-machine load is known.
    EXPECT_TRUE(c.usbUnavailable);
    EXPECT_EQ(c.closingNote, "当前只有整机负载，等待有效分项。未测得的项目不会显示为0W。");

    // Not live: no inputs' figures, the battery entry without watts.
    c = PowerFlowDetailsContent::of(PowerFlowComponents(live(false, true, 0, -5, 5), false));
    EXPECT_EQ(names(c.inputs), (std::vector<std::string>{"电池 battery.100 — W"}));
    EXPECT_FALSE(c.chargingWatts);

    // Measured display: its own name.
    c = PowerFlowDetailsContent::of(PowerFlowComponents(withBreakdown(live(true, false, 30, 0, 30), 10, 5, 0, 15), true));
    EXPECT_EQ(c.outputs[1].name, "显示子系统");
    EXPECT_EQ(c.outputs[0].watts, "10 W");
}

TEST(PowerFlowDetailsTest, NoInputsCountsZero) {
    PowerFlowComponents components(live(true, false, 30, 0, 30), true);
    components.inputs.clear();
    const auto c = PowerFlowDetailsContent::of(components);
    EXPECT_EQ(c.inputsCount, "0路");
    EXPECT_TRUE(c.inputs.empty());
}

PowerChannelReading reading(std::string id, PowerChannelCategory category, PowerChannelState state, bool included,
                            std::optional<double> watts) {
    PowerChannelReading r;
    // The id doubles as the display name, so the readings can be identified in the output by id
    // alone.
    r.id = r.name = std::move(id);
    r.category = category;
    r.state = state;
    r.included = included;
    r.watts = watts;
    return r;
}

TEST(PowerChannelBreakdownTest, GroupsInCategoryOrderAndSummaries) {
    using C = PowerChannelCategory;
    using S = PowerChannelState;
    // The input order mixes categories on purpose, to show that grouping follows category order
    // and not input order.
    const std::vector<PowerChannelReading> channels{
        reading("gpu0", C::gpu, S::baseline, false, std::nullopt),
        reading("cpu1", C::cpu, S::fresh, true, 0.004),
        reading("unk", C::unknown, S::noChange, false, std::nullopt),
        reading("cpu0", C::cpu, S::fresh, false, 1.5),
        reading("gpu1", C::gpu, S::baseline, false, std::nullopt),
        reading("ane", C::ane, S::fresh, false, 0.2),
        reading("mem0", C::memory, S::reset, false, std::nullopt),
        reading("mem1", C::memory, S::unsupported, false, std::nullopt),
        reading("disp", C::display, S::fresh, true, std::nullopt),
    };
    const auto groups = PowerChannelBreakdown::groups(channels);
    std::vector<std::string> headers, summaries;
    for (const auto& g : groups) {
        headers.push_back(g.header);
        summaries.push_back(PowerChannelBreakdown::summary(g.readings, false));
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"CPU · 2通道", "GPU · 2通道", "神经网络引擎 · 1通道",
                                                 "内存子系统 · 2通道", "显示控制器 · 1通道", "名称尚未归类 · 1通道"}));
    // The CPU summary is the included cpu1's <0.01 W, not the excluded cpu0's 1.50 W.
    // Baseline-only GPUs are still waiting for a second sample. An included display with no watts
    // reads 0.00 W.
    EXPECT_EQ(summaries, (std::vector<std::string>{"<0.01 W", "等待第二个样本", "范围待确认", "计数复位 / 重建基线",
                                                   "0.00 W", "本窗口未更新"}));
    EXPECT_EQ(groups[0].readings[0].id, "cpu1") << "rows keep the input order";
    EXPECT_EQ(PowerChannelBreakdown::rowValue(channels[0], false), "等待第二个样本");
    EXPECT_EQ(PowerChannelBreakdown::rowValue(channels[3], false), "1.50 W");
    // A stale flag overrides a fresh 1.50 W reading, both for one row and for a group summary.
    EXPECT_EQ(PowerChannelBreakdown::rowValue(channels[3], true), "样本已过期");
    EXPECT_EQ(PowerChannelBreakdown::summary(groups[0].readings, true), "样本已过期");
    EXPECT_EQ(PowerChannelBreakdown::summary({}, false), "未提供");
    EXPECT_TRUE(PowerChannelBreakdown::groups({}).empty());
}

TEST(PowerChannelBreakdownTest, Staleness) {
    const WallTime now = std::chrono::system_clock::now();
    // Builds times offset from `now` by fractional seconds.
    const auto at = [&](double s) { return now + std::chrono::duration_cast<WallTime::duration>(Duration(s)); };
    const struct {
        std::optional<WallTime> sampledAt;
        bool stale;
    } cases[] = {{std::nullopt, true}, {at(-3.0), false}, {at(-3.01), true}, {at(2.9), false}, {at(3.5), true}};
    for (const auto& c : cases) {
        EXPECT_EQ(PowerChannelBreakdown::isStale(c.sampledAt, now), c.stale)
            << (c.sampledAt ? Duration(*c.sampledAt - now).count() : -999);
    }
    // A sample from 1 s ago becomes stale 2 s from now, i.e. 3 s after it was taken. One from 5 s
    // ago is already stale, so there is no future time.
    EXPECT_EQ(PowerChannelBreakdown::staleAt(at(-1), now), at(2));
    EXPECT_FALSE(PowerChannelBreakdown::staleAt(at(-5), now));
}

// The details open beside the window showing the diagram, top-aligned with
// it at its gap, inside the usable area (which starts under the menu bar),
// never over the window.
TEST(PowerFlowDetailsTest, PlacementBesideTheWindowInsideTheScreen) {
    const QRect area(0, 24, 1920, 1176);  // a 1920 × 1200 screen under the menu bar
    const QSize size(354, 604);
    // Panel hosts carry an explicit 4 px gap. Window hosts use the default gap, 8 px, as the 440 →
    // 448 case shows.
    const auto panel = [](QRect frame) { return PowerFlowDetailsHost{frame, 4, 28}; };
    const auto window = [](QRect frame) { return PowerFlowDetailsHost{frame}; };
    struct Case {
        const char* name;
        PowerFlowDetailsHost host;
        QPoint anchor;
        QRect expected;
    };
    // Worked cases: 1560 − 354 − 4 = 1202 on the leading side, because the trailing side would run
    // past 1920. A window at 660 would reach 1264, so it is moved up to 1200 − 604 = 596. For a
    // full-screen window the panel is centred on the anchor: 600 − 302 = 298.
    const Case cases[] = {
        // The panel hangs under the status item at the right end of the menu bar.
        {"panel at the right edge: leading side", panel({1560, 28, 340, 520}), {1880, 300}, {1202, 28, 354, 604}},
        {"panel further left: trailing side", panel({800, 28, 340, 520}), {1120, 300}, {1144, 28, 354, 604}},
        {"a window lower down: its top", window({100, 500, 340, 520}), {420, 800}, {448, 500, 354, 604}},
        {"a window near the bottom: kept on screen", window({100, 660, 340, 520}), {420, 1150}, {448, 596, 354, 604}},
        // A window filling the screen: beside the output column, kept on screen.
        {"full-screen window", window({0, 24, 1920, 1176}), {1000, 600}, {1008, 298, 354, 604}},
        {"full-screen window, column at its right end", window({0, 24, 1920, 1176}), {1900, 600},
         {1566, 298, 354, 604}},
    };
    for (const auto& c : cases) {
        const QRect placed = placePowerFlowDetails(size, c.host, c.anchor, area);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(area.contains(placed)) << c.name;
        // A full-screen host can't be avoided, so the no-overlap check applies only to smaller
        // frames.
        if (c.host.frame != area) {
            EXPECT_FALSE(placed.intersects(c.host.frame)) << c.name;
        }
    }
    // A screen shorter than the list: the list is shortened to fit under the menu bar.
    const QRect shortArea(0, 24, 800, 576);
    // A 576 px usable height is too short for a 604 px list, so the list is shortened to 576 and
    // placed at the top. It sits on the leading side at 440 − 354 − 4 = 82.
    const QRect placed = placePowerFlowDetails(size, panel({440, 28, 340, 400}), QPoint(760, 200), shortArea);
    EXPECT_EQ(placed, QRect(82, 24, 354, 576));
}

}  // namespace
}  // namespace kelvara::app
