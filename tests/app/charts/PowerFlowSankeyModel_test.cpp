/*
 * Checks the Sankey model and the scenes it builds: how watt figures are written, which bands and
 * tiles each supply case produces, when the battery node joins or leaves, how the charging fork
 * splits its height, how wide the zones are, and when the sweep clock runs. Time moves only when a
 * test calls advance on its ManualExecutor, so delays such as the 1.5 s battery-node wait are
 * stepped exactly. Each test sets a display, shows the model with appear(), and then has
 * PowerFlowScene::build lay the state out for a width, mostly 400.
 */
#include "app/charts/PowerFlowSankeyModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/charts/PowerFlowScene.h"
#include "app/charts/PowerWattsText.h"
#include "app/charts/PowerFlowFixture.h"
#include "base/ManualExecutor.h"

namespace kelvara::app {
namespace {

using namespace flowfixture;

// Bands back to front, then tiles: "bands | tiles".
std::string pieces(const PowerFlowScene& scene) {
    // Each band id is followed by a space, so the string reads like "supply.macbook out.other |
    // source macbook out.other".
    std::string out;
    for (const auto& b : scene.bands) out += b.id + " ";
    out += "|";
    for (const auto& t : scene.tiles) out += " " + t.id;
    return out;
}

TEST(PowerWattsTextTest, DiagramAndDetailRules) {
    const double nan = std::nan("");
    const struct {
        std::optional<double> watts;
        const char* diagram;
        const char* detail;
    } cases[] = {
        {10.04, "10 W", "10 W"},         {9.996, "10.00 W", "10.00 W"}, {12.0, "12 W", "12 W"},
        {5, "5.00 W", "5.00 W"},         {std::nullopt, "— W", "— W"},  {nan, "— W", "— W"},
        {-0.004, "0.00 W", "0.00 W"},    {-3.5, "-3.50 W", "-3.50 W"},  {0.004, "0.00 W", "<0.01 W"},
        {0, "0.00 W", "0.00 W"},         {23.46, "23.5 W", "23.5 W"},   {0.01, "0.01 W", "0.01 W"},
    };
    for (const auto& c : cases) {
        // value_or(-999) only labels a failing case; -999 in the message marks a missing value.
        EXPECT_EQ(diagramWattsText(c.watts), c.diagram) << c.watts.value_or(-999);
        EXPECT_EQ(detailWattsText(c.watts), c.detail) << c.watts.value_or(-999);
    }
}

class PowerFlowModelTest : public ::testing::Test {
protected:
    ManualExecutor main;
    PowerFlowSankeyModel model{main};
};

TEST_F(PowerFlowModelTest, SupplyCases) {
    const auto adapterOnly = live(true, false, 30, 0, 30);
    const auto estimated = withBreakdown(live(true, false, 30, 0, 30), 10, 5, 0, 15, true);
    // collapse folds the outputs after appear. The notice must come out the same from the model
    // and from the scene. The "charging at 0.05 W" case keeps the single layout, so that little
    // battery input gets no node. Folding a held, estimated state drops both the output bands and
    // the estimate part of the notice. The third member of a display set to true gives the held
    // notice even when the data is fresh.
    const struct {
        const char* name;
        PowerDisplayState display;
        bool collapse;
        const char* pieces;
        const char* help;
        std::optional<std::string> notice;
    } cases[] = {
        {"adapter only", fresh(adapterOnly), false, "supply.macbook out.other | source macbook out.other",
         "电源适配器：30 W", std::nullopt},
        {"charging, node present at show", fresh(live(true, false, 25, 20, 5)), false,
         "supply.battery supply.macbook out.other | source battery macbook out.other", "电源适配器：25 W",
         std::nullopt},
        {"charging at 0.05 W", fresh(live(true, false, 5.05, 0.05, 5)), false,
         "supply.macbook out.other | source macbook out.other", "电源适配器：5.05 W", std::nullopt},
        {"battery only", fresh(live(false, true, 0, -8, 8)), false,
         "supply.macbook out.other | source macbook out.other", "电池输出：8.00 W", std::nullopt},
        {"plugged in, battery supplying", fresh(live(true, true, 0, -8, 8)), false,
         "supply.macbook out.other | source macbook out.other", "电池输出：8.00 W · 电源适配器已连接但未使用",
         std::nullopt},
        {"joint supply", fresh(live(true, true, 30, -30, 60)), false,
         "battery.macbook supply.macbook out.other | battery adapter macbook out.other",
         "联合供电：电池输出 30 W · 电源适配器输入 30 W", std::nullopt},
        {"unavailable", {adapterOnly, PowerDataFreshness::unavailable, false}, false,
         "supply.macbook out.other | source macbook out.other", "电源适配器：— W", "等待功率数据"},
        {"expired", {adapterOnly, PowerDataFreshness::expired, false}, false,
         "supply.macbook out.other | source macbook out.other", "电源适配器：— W", "数据已过期，等待新采样"},
        {"held, estimated, expanded", {estimated, PowerDataFreshness::held, false}, false,
         "supply.macbook out.soc out.display out.other | source macbook out.soc out.display out.other",
         "电源适配器：30 W", "暂存上次读数 · 分项估算"},
        {"held, estimated, collapsed", {estimated, PowerDataFreshness::held, false}, true,
         "supply.macbook | source macbook", "电源适配器：30 W", "暂存上次读数"},
        {"fresh, held breakdown, estimated", {estimated, PowerDataFreshness::fresh, true}, false,
         "supply.macbook out.soc out.display out.other | source macbook out.soc out.display out.other",
         "电源适配器：30 W", "暂存上次读数 · 分项估算"},
        {"fresh, estimated", fresh(estimated), false,
         "supply.macbook out.soc out.display out.other | source macbook out.soc out.display out.other",
         "电源适配器：30 W", "分项估算"},
    };
    // Each case builds its own executor and model instead of using the fixture's, so no pending
    // timer from a previous case can fire.
    for (const auto& c : cases) {
        ManualExecutor ex;
        PowerFlowSankeyModel m(ex);
        m.setDisplay(c.display);
        m.appear();
        // Folding happens after appear, so the collapsed pieces come from a model that was first
        // shown expanded.
        if (c.collapse) m.toggleExpanded();
        const auto scene = PowerFlowScene::build(m, 400);
        EXPECT_EQ(pieces(scene), c.pieces) << c.name;
        EXPECT_EQ(m.sourceHelp(), c.help) << c.name;
        EXPECT_EQ(m.dataNotice(), c.notice) << c.name;
        EXPECT_EQ(scene.notice, c.notice) << c.name;
    }
}

TEST_F(PowerFlowModelTest, BatteryNodeJoinsAfterTheConditionHeldFor1_5Seconds) {
    model.setDisplay(fresh(live(true, false, 30, 0, 30)));
    model.appear();
    std::vector<PowerFlowSankeyModel::Change> changes;
    model.onChange = [&](auto c) { changes.push_back(c); };

    model.setDisplay(fresh(live(true, false, 25, 20, 5)));
    // 1.49 s is just short of the delay, so the layout stays single. The next 0.01 s reaches 1.5
    // s, the node joins, and the change is reported as Change::batteryNode.
    main.advance(seconds(1.49));
    EXPECT_FALSE(model.batteryNodeShown());
    EXPECT_EQ(model.layoutChoice(), PowerFlowLayoutChoice::single);
    main.advance(seconds(0.01));
    EXPECT_TRUE(model.batteryNodeShown());
    EXPECT_EQ(changes.back(), PowerFlowSankeyModel::Change::batteryNode);

    // 20 W into the battery and 5 W to the load share 148 of height. A proportional split would
    // give 118.4 and 29.6, but the second is raised to the 32 minimum, which leaves 116 for the
    // first. The tiles are spaced 32 apart.
    const auto fork = model.chargeFork();
    EXPECT_DOUBLE_EQ(fork.tileHeights[0], 116);
    EXPECT_DOUBLE_EQ(fork.tileHeights[1], 32);
    EXPECT_DOUBLE_EQ(fork.tileSpacing, 32);
    // The outputs leave the MacBook tile under the battery tile: 116 + 32 + 16.
    const auto tail = model.tailFork();
    // The outputs enter 32 thick, centred on the lower tile: 116 for the battery tile, then 32 of
    // spacing, then half of the 32-high tile (16), giving 164.
    EXPECT_DOUBLE_EQ(tail.inlet[0], 32);
    EXPECT_DOUBLE_EQ(tail.inletCenters[0], 164);

    const auto scene = PowerFlowScene::build(model, 400);
    // The battery tile's centre of 58 is half of 116. The bands start 16 lower because the
    // 148-thick stem, centred in 180, begins at (180 - 148) / 2 = 16.
    EXPECT_DOUBLE_EQ(scene.tile("battery")->centerY, 58);
    EXPECT_DOUBLE_EQ(scene.tile("macbook")->centerY, 164);
    EXPECT_DOUBLE_EQ(scene.band("supply.battery")->shape.fromY, 16 + 58);
    EXPECT_DOUBLE_EQ(scene.band("supply.macbook")->shape.fromY, 16 + 116 + 16);
}

TEST_F(PowerFlowModelTest, ConditionFlippingBackWithinTheDelayShowsNoNode) {
    model.setDisplay(fresh(live(true, false, 30, 0, 30)));
    model.appear();
    int nodeChanges = 0;
    model.onChange = [&](auto c) { nodeChanges += c == PowerFlowSankeyModel::Change::batteryNode; };
    model.setDisplay(fresh(live(true, false, 25, 20, 5)));
    // The condition reverts after only 1 s, so the pending join is dropped. Even 3 s later no node
    // appears and no node change is reported.
    main.advance(seconds(1.0));
    model.setDisplay(fresh(live(true, false, 30, 0, 30)));
    main.advance(seconds(3));
    EXPECT_FALSE(model.batteryNodeShown());
    EXPECT_EQ(nodeChanges, 0);
    // Hiding cancels a pending change too.
    model.setDisplay(fresh(live(true, false, 25, 20, 5)));
    // Hiding while a join is pending must cancel its timer outright. A pending count of 0 shows it
    // was removed from the executor and not merely ignored when it fired.
    model.disappear();
    main.advance(seconds(3));
    EXPECT_FALSE(model.batteryNodeShown());
    EXPECT_EQ(main.pendingCount(), 0u);
}

TEST_F(PowerFlowModelTest, AdapterBandTurnsOrangeWhileTheNodeWaitsToLeave) {
    model.setDisplay(fresh(live(true, false, 25, 20, 5)));
    model.appear();
    // The node is shown at once because the charging condition already held when appear ran.
    ASSERT_TRUE(model.batteryNodeShown());
    model.setDisplay(fresh(live(true, true, 0, -6, 6)));
    // After 1 s of the battery supplying, the node is still there, waiting out its own 1.5 s
    // before it leaves. Meanwhile the adapter band's second colour matches the battery tile's
    // sweep colour, and the tile's help already reports battery output.
    main.advance(seconds(1));
    auto scene = PowerFlowScene::build(model, 400);
    ASSERT_TRUE(scene.band("supply.macbook"));
    EXPECT_EQ(scene.band("supply.macbook")->colors[1], ui::Color::rgb(0.978, 0.703, 0.364));
    EXPECT_EQ(scene.tile("battery")->sweepColor, ui::Color::rgb(0.978, 0.703, 0.364));
    EXPECT_EQ(scene.tile("battery")->help, "电池输出：6.00 W");
    // This reaches 1.5 s after the change, so the supply.battery band is gone from the next scene.
    main.advance(seconds(0.5));
    scene = PowerFlowScene::build(model, 400);
    EXPECT_FALSE(scene.band("supply.battery"));
}

TEST_F(PowerFlowModelTest, ForkSplitKeepsEachBandAtLeast32) {
    const double nan = std::nan("");
    const struct {
        double p, q, first, second;
    } cases[] = {{20, 5, 116, 32}, {0, 0, 74, 74}, {nan, nan, 74, 74}, {nan, 5, 32, 116},
                 {1, 1000, 32, 116}, {10, 10, 74, 74}};
    for (const auto& c : cases) {
        const auto l = PowerFlowForkLayout::split(c.p, c.q, 180, 148);
        EXPECT_DOUBLE_EQ(l.tileHeights[0], c.first) << c.p << "/" << c.q;
        EXPECT_DOUBLE_EQ(l.stemThicknesses[1], c.second) << c.p << "/" << c.q;
        EXPECT_DOUBLE_EQ(l.stemCenter, 90);
    }
    // Stacked ends: bands meet without gap, tiles 32 apart.
    const auto l = PowerFlowForkLayout::split(20, 5, 180, 148);
    // The 148 stem centred at 90 spans 16 to 164. Band 0 (116 thick) is centred at 16 + 58 = 74,
    // and band 1 (32 thick) at 16 + 116 + 16 = 148, so the two bands meet with no gap. The tile
    // centres of 58 and 164 leave 32 between the tiles.
    EXPECT_DOUBLE_EQ(l.stemEntryCenter(0), 16 + 58);
    EXPECT_DOUBLE_EQ(l.stemEntryCenter(1), 16 + 116 + 16);
    EXPECT_DOUBLE_EQ(l.columnTileCenter(0), 58);
    EXPECT_DOUBLE_EQ(l.columnTileCenter(1), 164);
}

TEST_F(PowerFlowModelTest, ZoneWidthsAndRowPlacement) {
    // Expanded at 400 wide, three 44-wide tiles (132) and 32 of gaps leave 236, which is halved
    // for the two zones to give 118. At 100 wide the result would be negative, so it is clamped to
    // 0.
    EXPECT_DOUBLE_EQ(model.zoneWidth(400), (400 - 132 - 32) / 2.0);
    EXPECT_DOUBLE_EQ(model.zoneWidth(100), 0);
    model.setDisplay(fresh(live(true, false, 30, 0, 30)));
    model.appear();
    auto scene = PowerFlowScene::build(model, 400);
    EXPECT_DOUBLE_EQ(scene.tile("source")->x, 0);
    EXPECT_DOUBLE_EQ(scene.tile("out.other")->x + 44, 400);
    EXPECT_DOUBLE_EQ(scene.outputColumn->x, 356);

    model.toggleExpanded();
    // Collapsed, there is only one zone: 400 minus two tiles (88) minus 16 gives 296.
    EXPECT_DOUBLE_EQ(model.zoneWidth(400), 400 - 88 - 16);
    EXPECT_DOUBLE_EQ(model.zoneWidth(50), 0);
    scene = PowerFlowScene::build(model, 400);
    EXPECT_DOUBLE_EQ(scene.tile("macbook")->x + 44, 400);
    EXPECT_FALSE(scene.outputColumn);
    EXPECT_EQ(scene.tile("macbook")->help, "MacBook\n点击显示出站连接");
    EXPECT_EQ(scene.tile("macbook")->accessibilityValue, "出站连接已折叠");
    // Too narrow: the row overflows evenly, nothing goes negative in width.
    scene = PowerFlowScene::build(model, 50);
    EXPECT_DOUBLE_EQ(scene.band("supply.macbook")->width, 0);
    EXPECT_DOUBLE_EQ(scene.tile("source")->x, (50 - 104) / 2.0);
}

TEST_F(PowerFlowModelTest, SweepClockFollowsTheFlow) {
    model.setWidth(400);
    model.appear();
    // 0.05 W counts as not flowing, so there is no origin. 0.2 W counts as flowing and starts the
    // clock.
    model.setDisplay(fresh(live(true, false, 0.05, 0, 0.05)));
    EXPECT_FALSE(model.sweepOrigin());
    model.setDisplay(fresh(live(true, false, 0.2, 0, 0.2)));
    const auto origin = model.sweepOrigin();
    ASSERT_TRUE(origin);
    main.advance(seconds(1));
    model.setDisplay(fresh(live(true, false, 12, 0, 12)));
    // A later change in flow keeps the origin taken at 0.2 W. Dropping back to 0.05 W clears it,
    // and reduce motion keeps it cleared even at 12 W.
    EXPECT_EQ(model.sweepOrigin(), origin) << "a running clock is never restarted";
    model.setDisplay(fresh(live(true, false, 0.05, 0, 0.05)));
    EXPECT_FALSE(model.sweepOrigin());
    model.setReduceMotion(true);
    model.setDisplay(fresh(live(true, false, 12, 0, 12)));
    EXPECT_FALSE(model.sweepOrigin());
}

}  // namespace
}  // namespace kelvara::app
