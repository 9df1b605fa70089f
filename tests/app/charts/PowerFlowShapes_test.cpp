/*
 * Checks the geometry and styling of the diagram's pieces without a widget: tile metrics derived
 * from a tile's height, tile corner radii and outline, the smooth band's end thicknesses, radii
 * and path, and node colours, symbols and texts. The last two tests build a model on a
 * ManualExecutor and read the tiles and bands of the scene that PowerFlowScene::build lays out at
 * width 400.
 */
#include <gtest/gtest.h>

#include "app/charts/FlowTileShape.h"
#include "app/charts/PowerFlowNodeStyle.h"
#include "app/charts/PowerFlowScene.h"
#include "app/charts/PowerFlowTileMetrics.h"
#include "app/charts/SmoothPowerBand.h"
#include "app/charts/PowerFlowFixture.h"
#include "base/ManualExecutor.h"

namespace kelvara::app {
namespace {

using namespace flowfixture;

TEST(PowerFlowTileTest, SizesFollowTheTileHeight) {
    const struct {
        double height;
        bool powerText;
        double frame, symbol, glyphW, glyphH, iconOffset, caption, captionOffset;
    } cases[] = {
        {20, false, 20, 16, 8.4, 14, 0, 8, 8},    {10, false, 16, 16, 8.4, 14, 0, 8, 8},
        {44, true, 44, 18, 11.1, 18.5, -10, 11, 14}, {43, true, 43, 18, 11.1, 18.5, -6, 8, 8},
        {31, false, 31, 16, 8.4, 14, 0, 8, 8},    {32, false, 32, 18, 11.1, 18.5, 0, 8, 8},
    };
    for (const auto& c : cases) {
        const auto m = PowerFlowTileMetrics::of(c.height, c.powerText);
        EXPECT_DOUBLE_EQ(m.frameHeight, c.frame) << c.height;
        EXPECT_DOUBLE_EQ(m.symbolPointSize, c.symbol) << c.height;
        EXPECT_DOUBLE_EQ(m.glyphWidth, c.glyphW) << c.height;
        EXPECT_DOUBLE_EQ(m.glyphHeight, c.glyphH) << c.height;
        EXPECT_DOUBLE_EQ(m.iconOffset, c.iconOffset) << c.height;
        if (c.powerText) {
            EXPECT_DOUBLE_EQ(m.captionPointSize, c.caption) << c.height;
            EXPECT_DOUBLE_EQ(m.captionOffset, c.captionOffset) << c.height;
        }
    }
    // Output tiles: trailing corners at most half the (framed) height.
    const FlowTileShape output{false, true};
    // The trailing radius is half the height: 10 for 20. For a 10-high tile the frame is 16, so
    // the trailing radius is 8. The leading corner stays at 4.
    EXPECT_DOUBLE_EQ(output.trailingRadius(20), 10);
    EXPECT_DOUBLE_EQ(output.leadingRadius(20), 4);
    EXPECT_DOUBLE_EQ((output.trailingRadius(PowerFlowTileMetrics::of(10, false).frameHeight)), 8);
    EXPECT_DOUBLE_EQ((FlowTileShape{true, false}.leadingRadius(148)), 18);
    const auto path = output.path(44, 20);
    // The outline's bounds equal the tile's own rectangle, so the rounded corners never reach
    // outside it.
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 44, 20));
}

TEST(PowerFlowBandTest, ThinBandsAndCornerRadii) {
    // 0.3 / 0: one point thick at both ends.
    SmoothPowerBand thin{50, 50, 0.3, 0, 4};
    auto e = thin.ends(100);
    EXPECT_DOUBLE_EQ(e.startThickness, 1);
    EXPECT_DOUBLE_EQ(e.endThickness, 1);
    EXPECT_NEAR(thin.path(100).boundingRect().height(), 1, 1e-9);

    // The path bounds below put the start's top edge at 17 and the end's bottom edge at 50. That
    // matches centres of 20 and 40 with thicknesses of 6 and 20.
    SmoothPowerBand six{20, 40, 6, 20, 4};
    e = six.ends(100);
    // The start radius stays just under half of the 6-point end at 2.99, and the end keeps its
    // full 4. Over a length of only 5, both radii are held at 2.5 or less.
    EXPECT_DOUBLE_EQ(e.startRadius, 2.99);
    EXPECT_DOUBLE_EQ(e.endRadius, 4);
    e = six.ends(5);
    EXPECT_LE(e.startRadius, 2.5);
    EXPECT_LE(e.endRadius, 2.5);

    // Ends at the given centres and thicknesses, corners cut by the radius.
    const auto p = six.path(100);
    // The path begins at x 0, on the start's top edge (17) moved down by the start radius.
    EXPECT_EQ(p.elementAt(0).x, 0);
    EXPECT_DOUBLE_EQ(p.elementAt(0).y, 17 + 2.99);
    const QRectF bounds = p.boundingRect();
    EXPECT_DOUBLE_EQ(bounds.top(), 17);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 50);
    EXPECT_DOUBLE_EQ(bounds.right(), 100);
}

TEST(PowerFlowNodeStyleTest, ColoursPerSchemeAndState) {
    BatteryStatus charging = live(true, false, 30, 10, 20);
    BatteryStatus onBattery = live(false, true, 0, -8, 8);
    EXPECT_EQ(nodeColor(PowerFlowNode::battery, charging), ui::Color::rgb(0.487, 0.776, 0.535));
    EXPECT_EQ(nodeColor(PowerFlowNode::battery, onBattery), ui::Color::rgb(0.978, 0.703, 0.364));
    // The display node's colour while charging is the same as the battery's colour when it is
    // supplying.
    EXPECT_EQ(nodeColor(PowerFlowNode::display, charging), nodeColor(PowerFlowNode::battery, onBattery));
    EXPECT_EQ(nodeColor(PowerFlowNode::other, charging), ui::Color::rgb(0.49527, 0.95276, 0.7839));
    EXPECT_EQ(neutralColor(ui::Appearance::dark), ui::Color::white(1, 0.78));
    EXPECT_EQ(neutralColor(ui::Appearance::light), ui::Color::rgb(0.32, 0.33, 0.35));
    EXPECT_EQ(displayName(PowerFlowNode::usb), "USB / 外设");
}

// The battery tile of the charging fork: symbol and colour by the figures.
TEST(PowerFlowNodeStyleTest, FirstForkBatteryTile) {
    const struct {
        bool charging;
        bool liveTelemetry;
        double battery;
        const char* symbol;
        bool green;
        const char* help;
    } cases[] = {
        {false, true, 0.6, "battery.100.bolt", true, "电池输入：0.60 W"},
        {false, true, 0.5, "battery.100", true, "电池输入：0.50 W"},
        {false, false, 0.6, "battery.100", true, "电池输入：0.00 W"},
        {true, false, 0.6, "battery.100.bolt", true, "电池输入：0.00 W"},
        {false, true, 0, "battery.100", true, "电池输入：0.00 W"},
    };
    for (const auto& c : cases) {
        ManualExecutor main;
        // visibleWatts 0 lets the small figures draw the fork at once.
        PowerFlowSankeyModel model(main, {180, 44, 148, 8, -1});
        // 30 W comes in and 20 W goes to the load; each case sets the battery figure and flags.
        // The bolt appears when isCharging is set, or when live telemetry reports more than 0.5 W
        // into the battery. Without live telemetry the help shows 0.00 W whatever the figure. The
        // tile is green in every case.
        auto s = live(true, false, 30, c.battery, 20);
        s.isCharging = c.charging;
        s.hasLivePowerTelemetry = c.liveTelemetry;
        model.setDisplay(fresh(s));
        model.appear();
        ASSERT_EQ(model.layoutChoice(), PowerFlowLayoutChoice::chargeFork) << c.battery;
        const auto scene = PowerFlowScene::build(model, 400);
        const auto* tile = scene.tile("battery");
        EXPECT_EQ(tile->symbol, c.symbol) << c.battery << " live " << c.liveTelemetry;
        EXPECT_EQ(*tile->color, c.green ? flowcolors::green : flowcolors::orange);
        EXPECT_EQ(tile->help, c.help) << c.battery;
    }
}

TEST(PowerFlowNodeStyleTest, OutputTileTexts) {
    ManualExecutor main;
    PowerFlowSankeyModel model(main);
    model.setDisplay(fresh(withBreakdown(live(true, false, 30, 0, 30), 12.04, 5, 0, 0)));
    model.appear();
    const auto scene = PowerFlowScene::build(model, 400);
    const auto* soc = scene.tile("out.soc");
    // Only the help's first line is compared; the text after the newline is left unchecked.
    EXPECT_EQ(soc->help.substr(0, soc->help.find('\n')), "SoC：12 W");
    EXPECT_EQ(soc->accessibilityLabel, "SoC，12 W，查看功率明细");
    EXPECT_EQ(soc->action, PowerFlowTileAction::openDetails);
    EXPECT_TRUE(soc->trailing);
    // 5 W is under 10, so the band's text uses two decimals.
    EXPECT_EQ(scene.band("out.display")->text, "5.00 W");
    EXPECT_EQ(scene.band("out.display")->colors[1], flowcolors::orange);
}

}  // namespace
}  // namespace kelvara::app
