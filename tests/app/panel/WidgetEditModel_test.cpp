/*
 * Pins the region registry that maps points to popover cards, and the edit model that reorders,
 * hides and drags widgets through the settings. The registry clips each card's frame to an
 * optional viewport, so only visible parts answer point tests. The edit model writes the widget
 * order and the dragged-widget mark into the settings. It throttles moves with the executor's
 * monotonic clock, resolves drag targets through the registry, and builds the add and remove
 * chips.
 */
#include "app/panel/WidgetEditModel.h"

#include <gtest/gtest.h>

#include "app/model/SettingsManager.h"
#include "app/panel/PopoverWidgetRegionRegistry.h"
#include "base/ManualExecutor.h"

namespace kelvara::app {
namespace {

using K = PopoverWidgetKey;
using Strings = std::vector<std::string>;

TEST(PopoverWidgetRegionRegistryTest, PointTestsSeeOnlyTheVisiblePartOfACard) {
    PopoverWidgetRegionRegistry r;
    // Three cards of height 80, stacked 8 apart, starting at y = 300.
    r.setFrame("specs", {16, 300, 370, 80});
    r.setFrame("health", {16, 388, 370, 80});
    r.setFrame("ports", {16, 476, 370, 80});
    // No viewport: the frames as they are.
    EXPECT_EQ(r.snapshot(), r.frames());
    EXPECT_EQ(r.regionID({20, 500}), "ports");

    // The list shows 250…420: ports scrolled out, health partly visible.
    r.setViewport(ui::Rect{16, 250, 370, 170});
    const auto s = r.snapshot();
    EXPECT_EQ(s.count("ports"), 0u);
    EXPECT_EQ(s.at("health"), (ui::Rect{16, 388, 370, 32}));
    EXPECT_EQ(s.at("specs"), (ui::Rect{16, 300, 370, 80}));
    // Both points lie inside a stored frame but outside the clipped one, so neither is a hit.
    EXPECT_FALSE(r.contains({20, 500}));  // scrolled out
    EXPECT_FALSE(r.contains({20, 430}));  // the hidden part of health
    EXPECT_EQ(r.regionID({20, 400}), "health");
    // Header, bar, power-flow diagram, the gap between cards, the empty list.
    for (const ui::Point p : {ui::Point{200, 20}, ui::Point{200, 70}, ui::Point{200, 260}, ui::Point{200, 384},
                              ui::Point{5, 350}}) {
        // Points outside every frame, or between two cards, hit nothing.
        EXPECT_FALSE(r.contains(p)) << p.x << "," << p.y;
    }
    // Gone with its card; the viewport with its list.
    r.removeFrame("specs");
    EXPECT_FALSE(r.contains({20, 350}));
    r.setViewport(std::nullopt);
    EXPECT_EQ(r.regionID({20, 500}), "ports");
}

// Members are built in declaration order, and the editor is built from the executor, settings and
// registry, so it must stay declared after them.
struct WidgetEditModelTest : ::testing::Test {
    ManualExecutor main;
    SettingsManager settings{nullptr, nullptr, nullptr};
    PopoverWidgetRegionRegistry regions;
    WidgetEditModel editor{settings, main, regions};

    // Converts seconds to the executor's duration and advances its manual clock, which is what the
    // reorder throttle reads.
    void later(double s) { main.advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s))); }
    Strings order() const { return settings.popoverWidgetOrder(); }
};

TEST_F(WidgetEditModelTest, ReorderMovesAWidgetToItsTargetsPlace) {
    EXPECT_TRUE(editor.reorderWidget(K::health, K::specs));
    EXPECT_EQ(order(), (Strings{"highUsage", "health", "specs", "powerMode", "ports", "levelGraph", "tempGraph",
                                "wattsGraph", "capacityGraph"}));
    later(0.15);
    settings.popoverWidgetOrder = allKeys();
    // With the order reset to the default, specs leaves its slot and lands where ports was, so
    // health and ports each move up one.
    EXPECT_TRUE(editor.reorderWidget(K::specs, K::ports));
    EXPECT_EQ(order(), (Strings{"highUsage", "powerMode", "health", "ports", "specs", "levelGraph", "tempGraph",
                                "wattsGraph", "capacityGraph"}));
    later(1);
    // Moving a widget onto itself reports no change.
    EXPECT_FALSE(editor.reorderWidget(K::ports, K::ports));
}

TEST_F(WidgetEditModelTest, OneMovePer150Milliseconds) {
    // 0.1 s after a move is inside the 150 ms window, so the second move is refused and the order
    // keeps highUsage first. After another 0.05 s the total reaches 0.15 s and the move goes
    // through.
    EXPECT_TRUE(editor.reorderWidget(K::health, K::specs));
    later(0.1);
    EXPECT_FALSE(editor.reorderWidget(K::ports, K::highUsage));
    EXPECT_EQ(order()[0], "highUsage");
    later(0.05);
    EXPECT_TRUE(editor.reorderWidget(K::ports, K::highUsage));
    EXPECT_EQ(order()[0], "ports");
}

// The throttle runs on monotonic time: setting the wall clock back an hour
// between two moves does not block the second.
TEST_F(WidgetEditModelTest, WallClockSetBackDoesNotBlockReordering) {
    EXPECT_TRUE(editor.reorderWidget(K::health, K::specs));
    // Only the wall clock is set back. The monotonic time still advances by 0.2 s, past the 150 ms
    // window.
    main.manualClock().setWall(main.clock().wallNow() - std::chrono::hours(1));
    later(0.2);
    EXPECT_TRUE(editor.reorderWidget(K::ports, K::highUsage));
}

TEST_F(WidgetEditModelTest, UnknownStoredNamesAreDroppedOnTheFirstMove) {
    // The stored order has an unknown name and only two real keys. The first move rebuilds it into
    // all 9 keys without the unknown one, with the moved pair at the front.
    settings.popoverWidgetOrder = Strings{"bogus", "health", "specs"};
    EXPECT_TRUE(editor.reorderWidget(K::specs, K::health));
    const Strings o = order();
    EXPECT_EQ(o.size(), 9u);
    EXPECT_EQ(std::find(o.begin(), o.end(), "bogus"), o.end());
    EXPECT_EQ((Strings{o[0], o[1]}), (Strings{"specs", "health"}));
}

TEST_F(WidgetEditModelTest, DraggingAsksTheRegistryForTheTarget) {
    settings.popoverEditMode = true;
    regions.setFrame("health", {16, 100, 370, 80});
    regions.setFrame("specs", {16, 188, 370, 80});
    // The flow frame's ID is not a widget key, so a drag over it moves nothing.
    regions.setFrame("flow", {16, 0, 370, 96});  // not a widget
    // A still press marks the card at once.
    editor.dragChanged(K::specs, {30, 200});
    EXPECT_TRUE(editor.isDragged(K::specs));
    EXPECT_EQ(settings.draggingPopoverWidget(), std::optional<std::string>("specs"));
    EXPECT_EQ(order(), allKeys());
    // Over the diagram or a gap: nothing moves.
    editor.dragChanged(K::specs, {30, 50});
    editor.dragChanged(K::specs, {30, 184});
    EXPECT_EQ(order(), allKeys());
    // Over health: specs takes its place.
    editor.dragChanged(K::specs, {30, 120});
    EXPECT_EQ((Strings{order()[0], order()[1], order()[2], order()[3]}),
              (Strings{"highUsage", "powerMode", "health", "specs"}));
    // Ending the drag clears both the editor's mark and the dragging entry in the settings.
    editor.dragEnded();
    EXPECT_FALSE(editor.isDragged(K::specs));
    EXPECT_EQ(settings.draggingPopoverWidget(), std::nullopt);
}

// The mark goes with the card: minus button, the switch turned off
// elsewhere, or edit mode ended. A widget added back comes back undimmed.
TEST_F(WidgetEditModelTest, DraggedMarkLeavesWithItsCard) {
    settings.popoverEditMode = true;
    // Removing the dragged widget clears the mark. Adding it back by tapping its chip leaves it
    // undimmed.
    editor.dragChanged(K::health, {0, 0});
    editor.remove(K::health);
    EXPECT_FALSE(isEnabled(K::health, settings));
    EXPECT_EQ(settings.draggingPopoverWidget(), std::nullopt);
    editor.tapChip(K::health);
    EXPECT_FALSE(editor.isDragged(K::health));

    editor.dragChanged(K::specs, {0, 0});
    // The widget is disabled in the settings directly, and sync with a list that lacks specs
    // clears its mark.
    setEnabled(K::specs, false, settings);
    editor.sync({K::health});
    EXPECT_EQ(settings.draggingPopoverWidget(), std::nullopt);

    // The mark survives sync while the widget is still listed and edit mode is on. Turning edit
    // mode off and syncing drops it.
    editor.dragChanged(K::health, {0, 0});
    editor.sync({K::health});
    EXPECT_TRUE(editor.isDragged(K::health));  // still listed, still in edit mode
    settings.popoverEditMode = false;
    editor.sync({K::health});
    EXPECT_EQ(settings.draggingPopoverWidget(), std::nullopt);

    settings.popoverEditMode = true;
    editor.dragChanged(K::health, {0, 0});
    // done() leaves edit mode and clears the mark in one call.
    editor.done();  // Return
    EXPECT_FALSE(settings.popoverEditMode());
    EXPECT_EQ(settings.draggingPopoverWidget(), std::nullopt);
}

TEST_F(WidgetEditModelTest, ChipsListHiddenWidgets) {
    // With every widget enabled, no widget chips are offered.
    for (const auto& raw : allKeys()) setEnabled(*fromRawText<K>(raw), true, settings);
    EXPECT_TRUE(editor.row(WidgetEditModel::widgetRowKeys()).empty());
    setEnabled(K::ports, false, settings);
    setEnabled(K::specs, false, settings);
    // The chips follow the key list's order, so specs comes before ports.
    const auto row = editor.row(WidgetEditModel::widgetRowKeys());
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].key, K::specs);
    EXPECT_EQ(row[1].title, "端口与线缆");
    EXPECT_EQ(row[1].symbol, "cable.connector");
    EXPECT_EQ(row[1].tooltip, "点击添加「端口与线缆」");
    EXPECT_EQ(row[1].opacity, 1.0);
    // A chip for a shown widget offers removal and is dimmed to 0.45. A hidden widget's chip
    // offers adding it and stays at full opacity.
    const auto shown = WidgetEditModel::chip(K::capacityGraph, true);
    EXPECT_EQ(shown.tooltip, "点击移除「最大容量」");
    EXPECT_EQ(shown.symbol, "heart");
    EXPECT_EQ(shown.opacity, 0.45);
    EXPECT_EQ(WidgetEditModel::minusTooltip(K::highUsage), "移除「高功耗应用程序」小工具");

    // Minus on every widget: both rows list everything.
    for (const auto& raw : allKeys()) editor.remove(*fromRawText<K>(raw));
    EXPECT_EQ(editor.row(WidgetEditModel::widgetRowKeys()).size(), 5u);
    EXPECT_EQ(editor.row(WidgetEditModel::graphRowKeys()).size(), 4u);
    editor.tapChip(K::tempGraph);
    EXPECT_TRUE(isEnabled(K::tempGraph, settings));
}

}  // namespace
}  // namespace kelvara::app
